#pragma once
// The stars of the sky: textured sprites on a sphere around the viewer, grouped
// into sectors (azimuth slices, each split into an upper and a lower half) so
// that only the sectors in view are drawn, and single-pixel point stars. A star
// field is stored in a "STARSV1.0" file.
#include "core/Vector3.h"
#include "effects/TextureRef.h"
#include "engine/Engine3D.h"
#include "engine/LayerItem.h"
#include "engine/VertexArray.h"

#include <cstdint>
#include <memory>
#include <vector>

class File;
class GeometryBuffer;

// One sprite star: its unit direction, colour (0xAARRGGBB), half the side of its square and its
// texture cell; 24 bytes in the star file.
struct StarRecord
{
    Vector3 direction;
    uint32_t color = 0;
    float size = 0.0f;
    int32_t cell = 0;
};

// The steps by which the stars of a sector and the point stars grow and shrink.
constexpr int32_t kStarGrowStep = 32;
constexpr int32_t kStarShrinkStep = 128;

// One azimuth slice of one half of the sphere.
class StarSector
{
public:
    StarSector(int32_t index, int32_t slices, float radius);
    StarSector(const StarSector&) = delete;
    StarSector& operator=(const StarSector&) = delete;
    ~StarSector();
    // True when the azimuth and polar angle (radians) lie inside the sector, both ends included.
    bool Contains(float azimuth, float polar) const;
    // True when the sector may show with the camera looking at azimuth a and polar angle b, with the
    // half view angles h and v.
    bool IsInView(float a, float b, float h, float v) const;
    // Rebuilds the geometry when stars changed, then draws two triangles per star.
    void Render(const SymbolTexture* texture);
    // Drops the geometry buffer; the next Render builds it again.
    void ReleaseGeometry();

    VertexArray<StarRecord> stars{kStarGrowStep, kStarShrinkStep};
    float polarCentre = 0.0f;
    float azimuthCentre = 0.0f;
    float halfAzimuthWidth = 0.0f;
    float halfPolarHeight = 0.0f;
    float radius = 0.0f;
    float azimuthStart = 0.0f;
    float polarStart = 0.0f;
    float azimuthWidth = 0.0f;
    float polarHeight = 0.0f;
    int32_t vertexCount = 0;
    int32_t dirty = 1;

private:
    bool Rebuild(const SymbolTexture* texture);
    std::unique_ptr<GeometryBuffer> m_geometry;
};

class SkyStars : public LayerItem
{
public:
    static constexpr const char* kPaletteFile = "DATA\\TEXTURE\\starspallete.raw";
    // More slices than this are refused: a file cannot make the field allocate without bound.
    static constexpr int32_t kMaxAzimuthSlices = 4096;

    // Joins "LAYER_FONEPLANES" and reads the palette.
    SkyStars();
    ~SkyStars() override;
    // (Re)creates the field: the texture with the cells of its ".tuv" file, the radius and 2 x slices
    // empty sectors (none for slices below 1); returns 1.
    int32_t Init(const char* textureName, float radius, int32_t slices);
    // Adds a sprite star to the first sector holding its direction; the sector's index, or -1.
    int32_t AddStar(const Vector3& position, uint32_t color, float size, int32_t cell);
    void AddPointStar(const Vector3& position, uint32_t color);
    // -1 removes the last point star, a sector index that sector's last star; 1 when one was removed.
    int32_t RemoveStar(int32_t index);
    // Random sprite stars of that size, and random point stars, on the sphere.
    void GenerateStars(int32_t count, float size);
    void GeneratePointStars(int32_t count);
    // The cells of the texture (0 without one), and the point stars plus every sector's stars.
    int32_t GetCellCount() const;
    int32_t GetStarCount() const;
    // The star file; 1 on success.
    int32_t SaveStarsToFile(const char* path);
    // Reads the star file; a radius above 0 replaces the stored one. 1 on success.
    int32_t LoadFromFile(const char* path, float radius);
    // The reading of LoadFromFile from an open file; path names the file in the messages.
    int32_t Load(File& file, const char* path, float radius);
    void Render(float t) override;
    // The geometry buffers go with the device; the next Render builds them again.
    void ReleaseDeviceObjects() override;
    void RestoreDeviceObjects() override { SetDeviceObjectsValid(1); }

    float GetRadius() const { return m_radius; }
    int32_t GetSectorCount() const { return static_cast<int32_t>(m_sectors.size()); }
    const StarSector& GetSector(int32_t i) const { return *m_sectors[static_cast<size_t>(i)]; }
    // The point stars: position and colour.
    const VertexArray<LineVertex>& GetPointStars() const { return m_points; }
    // Palette entry k as an opaque colour.
    uint32_t GetPaletteColor(int32_t k) const;

private:
    // A uniform direction scaled by the radius, drawn as the file's tools draw it.
    Vector3 RandomSpherePoint() const;
    void RenderPoints();

    std::vector<std::unique_ptr<StarSector>> m_sectors;
    TextureRef m_texture;
    uint8_t m_palette[768] = {};
    float m_radius = 0.0f;
    VertexArray<LineVertex> m_points{kStarGrowStep, kStarShrinkStep};
    std::unique_ptr<GeometryBuffer> m_pointGeometry;
    int32_t m_pointsDirty = 1;
};

// A direction's azimuth atan2(x, z) in 0..2 pi and polar angle acos(y) of the unit vector.
void StarAngles(const Vector3& unitDirection, float& azimuth, float& polar);
