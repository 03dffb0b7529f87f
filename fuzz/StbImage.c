/* The picture decoder of the image loader, compiled from the header the shared
   library is built from, so that the fuzz build instruments it: libFuzzer then
   steers by the decoder's branches instead of feeding it blindly. Linked ahead
   of the shared library, it answers every call of the loader. */
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
