/*
 * Keeps two kinds of stars, textured quads sorted into sectors of the sky and plain coloured
 * points in one list, and draws, generates, saves and loads them. Init sets the texture, radius
 * and sectors and empties the sky, so it comes before adding stars. Adding a star just records it
 * and marks its sector or the point list dirty; the device buffers are built at the next draw that
 * needs them. Render compares the camera's azimuth and polar angle with the sectors' to skip those
 * out of view. Rand supplies both the generated stars and the spin of the quads.
 */
#include "effects/SkyStars.h"

#include "core/File.h"
#include "core/Log.h"
#include "core/MathUtil.h"
#include "core/Matrix4.h"
#include "core/Quaternion.h"
#include "core/Rand.h"
#include "core/String.h"
#include "core/VFS.h"
#include "core/VFSFile.h"
#include "engine/Camera.h"
#include "engine/Engine3D.h"
#include "engine/LayerId.h"
#include "engine/RootScene.h"
#include "engine/TextureManager.h"
#include "engine/TextureResource.h"
#include "engine/render/GeometryBuffer.h"
#include "engine/render/IndexBuffer.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderKernel.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/VertexBuffer.h"
#include "game/DebugKeys.h"
#include "game/Root.h"

#include <cmath>
#include <cstring>

namespace
{
// Ten bytes: nine characters and the terminating zero, which is written and compared too.
constexpr char kStarMagic[10] = "STARSV1.0";
// Three floats of direction, colour, size and cell, 4 bytes each. Load uses this to test a count
// against the file, so it must follow any change to the fields SaveStarsToFile writes.
constexpr int32_t kStarRecordBytes = 24;
// Three floats of position and the colour.
constexpr int32_t kPointRecordBytes = 16;
// A sector's 16-bit indices reach this many stars.
constexpr int32_t kMaxStarsPerBuffer = 65536 / 4;
constexpr float kStarNearPolarLimit = 0.61086524f; // 35 degrees
constexpr float kStarFarPolarMargin = 0.87266463f; // 50 degrees

Engine3D* StarEngine()
{
    return Root::Find<Engine3D>();
}

RenderDevice* StarDevice()
{
    Engine3D* engine = StarEngine();
    return engine ? engine->GetDevice() : nullptr;
}

// Gives null when the engine or kernel is missing or the buffer cannot be created, so callers have
// a single failure to test.
std::unique_ptr<GeometryBuffer> MakeStarGeometry(int32_t format, int32_t primitive, int32_t vertices,
                                                 int32_t indices)
{
    Engine3D* engine = StarEngine();
    RenderKernel* kernel = engine ? engine->GetKernel() : nullptr;
    if (kernel == nullptr)
        return nullptr;
    std::unique_ptr<GeometryBuffer> geometry = kernel->CreateGeometryBuffer(false, true);
    if (!geometry || !geometry->Create(format, primitive, vertices, indices))
        return nullptr;
    return geometry;
}

// A uniform number in -1..1 as the star tools draw it.
float RandomStarUnit()
{
    return static_cast<float>(Rand()) * (2.0f / kRandMax) - 1.0f;
}

// A short read counts as a failure, so callers never go on with a partly filled value.
bool ReadStarBytes(File& file, void* buffer, int32_t count)
{
    int32_t read = 0;
    return file.Read(buffer, count, &read) && read == count;
}

bool WriteStarBytes(File& file, const void* buffer, int32_t count)
{
    int32_t written = 0;
    return file.Write(buffer, count, &written) && written == count;
}

// Copies the value's bytes as they lie in memory, so T must be a plain type whose size and byte
// order match what WriteStarValue wrote.
template <typename T> bool ReadStarValue(File& file, T& value)
{
    return ReadStarBytes(file, &value, sizeof(T));
}

template <typename T> bool WriteStarValue(File& file, const T& value)
{
    return WriteStarBytes(file, &value, sizeof(T));
}

// The bytes from the position to the end of the file.
int64_t StarBytesLeft(const File& file)
{
    return static_cast<int64_t>(file.Size()) - file.Tell();
}
} // namespace

// The azimuth runs from 0 at +z through a quarter turn at +x, and the polar angle from 0 at +y to
// pi at -y. For (-1, 0, 0) atan2 gives -90 degrees, which becomes 270, with a polar angle of 90.
// The clamp is needed because rounding can push y of a unit vector just past 1, where acos has no
// result.
void StarAngles(const Vector3& d, float& azimuth, float& polar)
{
    azimuth = std::atan2(d.x, d.z);
    if (azimuth < 0.0f)
        azimuth += kTwoPi;
    polar = std::acos(std::fmax(-1.0f, std::fmin(1.0f, d.y)));
}

// An even index is the upper half of a slice, an odd one the lower half. With 8 slices, index 5 is
// slice 2: azimuth 90 to 135 degrees, centre 112.5, polar 90 to 180, centre 135.
StarSector::StarSector(int32_t index, int32_t slices, float radius_) : radius(radius_)
{
    azimuthWidth = kTwoPi / static_cast<float>(slices);
    halfAzimuthWidth = azimuthWidth * 0.5f;
    azimuthStart = azimuthWidth * static_cast<float>(index / 2);
    azimuthCentre = azimuthWidth * (static_cast<float>(index / 2) + 0.5f);
    polarHeight = kHalfPi;
    halfPolarHeight = kHalfPi * 0.5f;
    polarStart = (index % 2 == 0) ? 0.0f : kHalfPi;
    polarCentre = (index % 2 == 0) ? kPi * 0.25f : kPi * 0.75f;
}

StarSector::~StarSector() = default;

// Both ends are inclusive, so a star on a shared border fits two sectors; AddStar takes the first
// it meets.
bool StarSector::Contains(float azimuth, float polar) const
{
    return azimuth >= azimuthStart && azimuth <= azimuthStart + azimuthWidth && polar >= polarStart &&
           polar <= polarStart + polarHeight;
}

// Here a and b are the azimuth and polar angle of the viewing direction, h and v the horizontal
// and vertical half view angles. The polar angle can settle the answer alone; only between its two
// limits does the azimuth count.
bool StarSector::IsInView(float a, float b, float h, float v) const
{
    const float dp = b - polarCentre;
    const bool upper = polarStart == 0.0f;
    // An upper sector has its centre at 45 degrees, so it passes whatever the azimuth while b is
    // below 80: near the pole a view spans many slices. The lower half mirrors this above 100. The
    // exact test for 0 works because the constructor stores that literal.
    if (upper ? dp < kStarNearPolarLimit : dp > -kStarNearPolarLimit)
        return true;
    // With v at 30 degrees, an upper sector is dropped once b passes 45 + 30 + 50 = 125 degrees.
    if (upper ? dp > v + kStarFarPolarMargin : dp < -(v + kStarFarPolarMargin))
        return false;
    const float da = std::fabs(azimuthCentre - a);
    const float limit = h + halfAzimuthWidth;
    // The second test handles the wrap at a full turn. With h = 45 and 8 slices the limit is 67.5
    // degrees; a centre at 22.5 and a view at 350 differ by 327.5, more than 292.5, so the sector
    // is in view.
    return da < limit || da > kTwoPi - limit;
}

bool StarSector::Rebuild(const SymbolTexture* texture)
{
    // The cap is 16384 stars, whose 65536 vertices use up the 16-bit indices; stars past it stay
    // in the list but are not drawn. Callers make sure there is at least one star.
    const int32_t count = std::min(stars.GetLength(), kMaxStarsPerBuffer);
    VertexBuffer* vb = m_geometry ? m_geometry->GetVertexBuffer() : nullptr;
    // A buffer that is large enough is used again, even if it is larger than needed, since the
    // draw range limits what is drawn.
    if (vb == nullptr || vb->GetVertexCount() < count * 4)
    {
        m_geometry = MakeStarGeometry(3, PRIMITIVE_TRIANGLELIST, count * 4, count * 6);
        vb = m_geometry ? m_geometry->GetVertexBuffer() : nullptr;
    }
    IndexBuffer* ib = m_geometry ? m_geometry->GetIndexBuffer() : nullptr;
    if (vb == nullptr || ib == nullptr || !vb->Lock(LOCK_WRITE, 0, count * 4))
        return false;
    auto* out = static_cast<QuadVertex*>(vb->GetLockedData());
    const int32_t cells = texture ? texture->GetCellCount() : 0;
    for (int32_t k = 0; k < count; ++k)
    {
        const StarRecord& star = stars[k];
        const Quaternion q = Quaternion::FromZAxisTo(star.direction);
        // The spin is drawn anew at each rebuild, so it is not a lasting property of the star and
        // takes one number per star from Rand.
        const float turn = static_cast<float>(Rand()) / kRandMax * kTwoPi;
        const Quaternion r = Quaternion::FromAxisAngle(Vector3(0.0f, 0.0f, 1.0f), turn);
        const float s = star.size;
        // The size is half the quad's edge: 2 gives a quad 4 units wide. It is laid out on the z
        // axis at the sector's radius.
        const Vector3 corners[4] = {{-s, s, radius}, {s, s, radius}, {-s, -s, radius}, {s, -s, radius}};
        TexRect rect;
        // A cell outside the texture's range leaves the default rectangle instead of reading past
        // the table.
        if (star.cell >= 0 && star.cell < cells)
            rect = texture->Cells()[static_cast<size_t>(star.cell)];
        const float uv[8] = {rect.u1, rect.v1, rect.u2, rect.v2, rect.u3, rect.v3, rect.u4, rect.v4};
        for (int32_t c = 0; c < 4; ++c)
        {
            Vector3 p = corners[c];
            // The spin about z must come first, while the quad is still centred on that axis.
            // After the swing towards the star's direction it would carry the star to another
            // place in the sky.
            r.Rotate(p);
            q.Rotate(p);
            QuadVertex& vertex = out[k * 4 + c];
            vertex.position = p;
            vertex.color = star.color;
            vertex.u = uv[c * 2];
            vertex.v = uv[c * 2 + 1];
        }
    }
    vb->Unlock();
    // Two triangles share the edge between corners 1 and 2. Star 3 owns vertices 12 to 15 and so
    // needs the indices 12, 13, 14, 14, 13, 15.
    static constexpr int32_t kPattern[6] = {0, 1, 2, 2, 1, 3};
    if (!ib->FillRepeated(kPattern, 6, 4))
        return false;
    vertexCount = count * 4;
    DrawRange& range = m_geometry->Range();
    range.primitiveType = PRIMITIVE_TRIANGLELIST;
    range.vertexCount = vertexCount;
    range.primitiveCount = count * 2;
    range.startVertex = 0;
    range.startIndex = 0;
    // Cleared after the last step that can fail, so a failed rebuild is tried again at the next
    // draw.
    dirty = 0;
    return true;
}

void StarSector::Render(const SymbolTexture* texture)
{
    if (dirty && !Rebuild(texture))
        return;
    RenderDevice* device = StarDevice();
    if (device && m_geometry && vertexCount > 0)
    {
        // Set again at every draw because RemoveStar lowers vertexCount without a rebuild. Four
        // vertices make two triangles, so 40 vertices give 20.
        m_geometry->Range().vertexCount = vertexCount;
        m_geometry->Range().primitiveCount = vertexCount / 2;
        device->Render(m_geometry.get());
    }
}

void StarSector::ReleaseGeometry()
{
    m_geometry.reset();
    // The stars themselves stay, and the flag makes the next Render build the buffer from them.
    dirty = 1;
}

SkyStars::SkyStars() : LayerItem(LAYER_FONEPLANES)
{
    SetVisible(1);
    VFS* vfs = Root::Find<VFS>();
    std::unique_ptr<VFSFile> file = vfs ? vfs->OpenRead(kPaletteFile) : nullptr;
    if (!file || !ReadStarBytes(*file, m_palette, sizeof(m_palette)))
    {
        LogError("SkyStars: not found pallete file: starspallete.raw in TEXTURE dir.\n");
        // Without the palette every star is white.
        std::memset(m_palette, 0xFF, sizeof(m_palette));
    }
}

SkyStars::~SkyStars() = default;

// Nothing is rebuilt here; the dirty flags leave that to the next Render.
void SkyStars::ReleaseDeviceObjects()
{
    for (const auto& sector : m_sectors)
        sector->ReleaseGeometry();
    m_pointGeometry.reset();
    m_pointsDirty = 1;
    SetDeviceObjectsValid(0);
}

uint32_t SkyStars::GetPaletteColor(int32_t k) const
{
    // The table holds blue, green, red, and the result is opaque ARGB: bytes 0x10, 0x20, 0x30 give
    // 0xFF302010. The mask wraps the index, so 256 reads entry 0.
    const uint8_t* bgr = &m_palette[(k & 255) * 3];
    return 0xFF000000u | (static_cast<uint32_t>(bgr[2]) << 16) | (static_cast<uint32_t>(bgr[1]) << 8) |
           bgr[0];
}

// Drops the stars and points held so far. It returns 1 even without a texture; AddStar then stores
// no quads, as there are no cells, while points still work.
int32_t SkyStars::Init(const char* textureName, float radius, int32_t slices)
{
    TextureManager* textures = Root::Find<TextureManager>();
    m_texture.Reset();
    if (textures != nullptr)
    {
        String coords = textureName;
        const int32_t dot = coords.FindLastChar('.');
        String base = textureName;
        if (dot >= 0)
            base.Format("%.*s", dot, textureName);
        // The coordinate file shares the texture's name up to its last dot: "stars.dds" goes with
        // "stars.tuv".
        coords.Format("%s.tuv", base.c_str());
        m_texture.Set(textures->GetSymbollTextureWithCoords(textureName, coords.c_str(), -1));
    }
    m_points.Resize(0, false);
    m_pointsDirty = 1;
    m_radius = radius;
    m_sectors.clear();
    // Two sectors per slice, upper then lower, in the order the StarSector constructor expects.
    // Fewer than one slice leaves no sectors.
    for (int32_t i = 0; slices >= 1 && i < 2 * slices; ++i)
        m_sectors.push_back(std::make_unique<StarSector>(i, slices, radius));
    return 1;
}

int32_t SkyStars::GetCellCount() const
{
    const SymbolTexture* texture = m_texture.GetSymbol();
    return texture ? texture->GetCellCount() : 0;
}

int32_t SkyStars::GetStarCount() const
{
    int32_t count = m_points.GetLength();
    for (const auto& sector : m_sectors)
        count += sector->stars.GetLength();
    return count;
}

// Keeps the direction alone; the sector's radius sets the distance. The result is the sector the
// direction falls in, or -1 when none takes it, and it is returned even if the cell is out of
// range and the star was dropped.
int32_t SkyStars::AddStar(const Vector3& position, uint32_t color, float size, int32_t cell)
{
    const Vector3 direction = position.GetNormalized();
    float azimuth = 0.0f;
    float polar = 0.0f;
    StarAngles(direction, azimuth, polar);
    for (size_t i = 0; i < m_sectors.size(); ++i)
    {
        StarSector& sector = *m_sectors[i];
        if (!sector.Contains(azimuth, polar))
            continue;
        if (cell >= 0 && cell < GetCellCount())
        {
            sector.stars.Add({direction, color, size, cell});
            sector.dirty = 1;
        }
        return static_cast<int32_t>(i);
    }
    return -1;
}

void SkyStars::AddPointStar(const Vector3& position, uint32_t color)
{
    // Unlike a quad star, a point keeps its position as given, neither normalised nor scaled to
    // the radius.
    m_points.Add({position, color});
    m_pointsDirty = 1;
}

// Takes the newest star from the sector with that index, or the newest point for -1; 0 means there
// was nothing to remove.
int32_t SkyStars::RemoveStar(int32_t index)
{
    if (index == -1)
    {
        if (m_points.IsEmpty())
            return 0;
        m_points.Resize(m_points.GetLength() - 1, true);
        m_pointsDirty = 1;
        return 1;
    }
    if (index < 0 || index >= GetSectorCount())
        return 0;
    StarSector& sector = *m_sectors[static_cast<size_t>(index)];
    if (sector.stars.IsEmpty())
        return 0;
    sector.stars.Resize(sector.stars.GetLength() - 1, true);
    // Quads lie in star order, so cutting four vertices off the end hides the last one without a
    // rebuild: 40 become 36. The floor of 0 covers a sector that has not been built yet.
    sector.vertexCount = std::max(0, sector.vertexCount - 4);
    return 1;
}

// Gives a point in a cube reaching m_radius along each axis, not one on a sphere; AddStar
// normalises it, while AddPointStar keeps it. The draws go into locals because C++ does not fix
// the order of constructor arguments; the first draw becomes z.
Vector3 SkyStars::RandomSpherePoint() const
{
    const float s1 = RandomStarUnit();
    const float s2 = RandomStarUnit();
    const float s3 = RandomStarUnit();
    return Vector3(s3, s2, s1) * m_radius;
}

void SkyStars::GenerateStars(int32_t count, float size)
{
    const int32_t cells = GetCellCount();
    for (int32_t i = 0; i < count; ++i)
    {
        // Position, colour and cell are drawn in this order, so reordering them gives a different
        // sky from the same random sequence.
        const Vector3 position = RandomSpherePoint();
        const uint32_t color = GetPaletteColor(Rand() % 256);
        // Without cells every star is dropped by its sector anyway.
        const int32_t cell = cells > 0 ? Rand() % cells : 0;
        AddStar(position, color, size, cell);
    }
}

void SkyStars::GeneratePointStars(int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        // Drawn in its own statement so that its random numbers come before the colour's; as two
        // arguments of one call their order would be open.
        const Vector3 position = RandomSpherePoint();
        AddPointStar(position, GetPaletteColor(Rand() % 256));
    }
}

int32_t SkyStars::SaveStarsToFile(const char* path)
{
    const TextureResource* texture = m_texture.Get();
    if (texture == nullptr || m_sectors.empty())
        return 0;
    VFS* vfs = Root::Find<VFS>();
    std::unique_ptr<VFSFile> file = vfs ? vfs->OpenWrite(path) : nullptr;
    if (!file)
    {
        LogError("SkyStars::SaveStarsToFile: error create file %s\n", path);
        return 0;
    }
    const String& name = texture->GetName();
    // The name goes out as a length and its characters without a terminator, and two sectors count
    // as one slice. Load reads the fields back in this order.
    bool ok = WriteStarBytes(*file, kStarMagic, sizeof(kStarMagic)) &&
              WriteStarValue(*file, name.GetLength()) &&
              WriteStarBytes(*file, name.c_str(), name.GetLength()) && WriteStarValue(*file, m_radius) &&
              WriteStarValue(*file, static_cast<int32_t>(m_sectors.size() / 2));
    // Counts the quads alone, as the points follow with their own count; GetStarCount would add
    // both.
    int32_t starCount = 0;
    for (const auto& sector : m_sectors)
        starCount += sector->stars.GetLength();
    ok = ok && WriteStarValue(*file, starCount);
    for (const auto& sector : m_sectors)
        for (const StarRecord& star : sector->stars)
            ok = ok && WriteStarValue(*file, star.direction.x) && WriteStarValue(*file, star.direction.y) &&
                 WriteStarValue(*file, star.direction.z) && WriteStarValue(*file, star.color) &&
                 WriteStarValue(*file, star.size) && WriteStarValue(*file, star.cell);
    ok = ok && WriteStarValue(*file, m_points.GetLength());
    for (const LineVertex& point : m_points)
        ok = ok && WriteStarValue(*file, point.position.x) && WriteStarValue(*file, point.position.y) &&
             WriteStarValue(*file, point.position.z) && WriteStarValue(*file, point.color);
    // Flush and Close stand before ok so that they run even after a failed write.
    ok = file->Flush() && ok;
    ok = file->Close() && ok;
    return ok ? 1 : 0;
}

int32_t SkyStars::LoadFromFile(const char* path, float radius)
{
    VFS* vfs = Root::Find<VFS>();
    std::unique_ptr<VFSFile> file = vfs ? vfs->OpenRead(path) : nullptr;
    if (!file)
    {
        LogError("SkyStars::LoadFromFile: error open file %s\n", path);
        return 0;
    }
    return Load(*file, path, radius);
}

// A failure in the header leaves the present sky as it was, since Init comes after those checks. A
// later failure returns 0 with the stars read so far in place.
int32_t SkyStars::Load(File& file, const char* path, float radius)
{
    auto fail = [path]
    {
        LogError("SkyStars::LoadFromFile: error loading file %s\n", path);
        return 0;
    };
    char magic[sizeof(kStarMagic)] = {};
    if (!ReadStarBytes(file, magic, sizeof(magic)) || std::memcmp(magic, kStarMagic, sizeof(kStarMagic)) != 0)
        return fail();
    // Every count is checked against the bytes left, so a broken file cannot ask for more memory
    // than it holds.
    int32_t nameLength = 0;
    if (!ReadStarValue(file, nameLength) || nameLength < 0 || nameLength > StarBytesLeft(file))
        return fail();
    // The extra zero byte terminates the name, which the file stores without one.
    std::vector<char> name(static_cast<size_t>(nameLength) + 1, '\0');
    float storedRadius = 0.0f;
    int32_t slices = 0;
    // The upper limit on slices bounds the number of sectors Init creates from the file's value.
    if (!ReadStarBytes(file, name.data(), nameLength) || !ReadStarValue(file, storedRadius) ||
        !ReadStarValue(file, slices) || slices < 1 || slices > kMaxAzimuthSlices)
        return fail();
    Init(name.data(), radius > 0.0f ? radius : storedRadius, slices);

    int32_t starCount = 0;
    if (!ReadStarValue(file, starCount) || starCount < 0 ||
        static_cast<int64_t>(starCount) * kStarRecordBytes > StarBytesLeft(file))
        return fail();
    for (int32_t i = 0; i < starCount; ++i)
    {
        StarRecord star;
        if (!ReadStarValue(file, star.direction.x) || !ReadStarValue(file, star.direction.y) ||
            !ReadStarValue(file, star.direction.z) || !ReadStarValue(file, star.color) ||
            !ReadStarValue(file, star.size) || !ReadStarValue(file, star.cell))
            return fail();
        // The file holds no sector numbers, so the sector is found again from the direction. A
        // star whose cell the texture lacks is dropped without failing the load.
        AddStar(star.direction, star.color, star.size, star.cell);
    }
    int32_t pointCount = 0;
    if (!ReadStarValue(file, pointCount) || pointCount < 0 ||
        static_cast<int64_t>(pointCount) * kPointRecordBytes > StarBytesLeft(file))
        return fail();
    for (int32_t i = 0; i < pointCount; ++i)
    {
        LineVertex point;
        if (!ReadStarValue(file, point.position.x) || !ReadStarValue(file, point.position.y) ||
            !ReadStarValue(file, point.position.z) || !ReadStarValue(file, point.color))
            return fail();
        AddPointStar(point.position, point.color);
    }
    return 1;
}

void SkyStars::Render(float t)
{
    if (g_DebugSwitches[kDebugHideStars])
        return;
    Engine3D* engine = StarEngine();
    RenderDevice* device = StarDevice();
    Camera* camera = g_RootScene ? g_RootScene->GetCamera() : nullptr;
    if (engine == nullptr || device == nullptr || camera == nullptr)
        return;
    engine->SetLighting(false);
    engine->SetBlendMode(3);
    engine->SetTexture(m_texture.Get(), 0);
    device->SetCullMode(CULL_NONE);

    const Matrix4& eye = camera->GetInterpolatedMatrix(t);
    // StarAngles takes the polar angle from y alone, so the vector has to have unit length.
    const Vector3 forward = Vector3(eye.m[8], eye.m[9], eye.m[10]).GetNormalized();
    float a = 0.0f;
    float b = 0.0f;
    StarAngles(forward, a, b);
    const SymbolTexture* texture = m_texture.GetSymbol();
    for (const auto& sector : m_sectors)
        if (!sector->stars.IsEmpty() && sector->IsInView(a, b, engine->GetHalfFovX(), engine->GetHalfFovY()))
            sector->Render(texture);

    device->SetCullMode(CULL_CCW);
    RenderPoints();
}

// Uses the engine and device without testing them; Render has done so before the call.
void SkyStars::RenderPoints()
{
    const int32_t count = m_points.GetLength();
    if (count == 0)
        return;
    VertexBuffer* vb = m_pointGeometry ? m_pointGeometry->GetVertexBuffer() : nullptr;
    if (m_pointsDirty)
    {
        // The size must match exactly, not just suffice, because no draw range is set here to
        // leave out spare vertices.
        if (vb == nullptr || vb->GetVertexCount() != count)
        {
            m_pointGeometry = MakeStarGeometry(2, PRIMITIVE_POINTLIST, count, 0);
            vb = m_pointGeometry ? m_pointGeometry->GetVertexBuffer() : nullptr;
        }
        if (vb == nullptr || !vb->Lock(LOCK_WRITE, 0, count))
            return;
        // Copied in one block, so LineVertex must have the layout of vertex format 2. If the lock
        // fails, the points stay dirty and the next frame tries again.
        std::memcpy(vb->GetLockedData(), m_points.GetData(), sizeof(LineVertex) * static_cast<size_t>(count));
        vb->Unlock();
        m_pointsDirty = 0;
    }
    if (vb == nullptr)
        return;
    // Takes the star texture off, so the points show their own colours.
    StarEngine()->SetTexture(nullptr, 0);
    StarDevice()->Render(m_pointGeometry.get());
}
