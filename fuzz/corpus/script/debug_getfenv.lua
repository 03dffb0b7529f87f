local files = debug.getfenv(io.write)
local text = files[1]:read("*a")
files[2]:close()
