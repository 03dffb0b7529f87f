#pragma once
// The glow flares: small camera-facing light sprites (navigation lights,
// beacons) at the FLARE reference points of meshes. The root scene's one
// FlareLayer draws all of them in one batch with "flare.dds"; each flare glows
// steadily, pulses or blinks as the codes in its point's name say.
#include "core/Color.h"
#include "core/Matrix4.h"
#include "core/Vector3.h"
#include "effects/TextureRef.h"
#include "engine/Engine3D.h"
#include "engine/LayerItem.h"
#include "engine/TexRect.h"
#include "engine/VertexArray.h"

#include <cstdint>
#include <functional>
#include <vector>

class SceneObject;

class MeshObject;
class RefPoint;

// One FLARE reference point of a mesh object.
struct GlowFlare
{
    enum Kind : int32_t
    {
        kSteady,
        kPulse,
        kBlink
    };

    // A white steady flare of size 1 at the origin of no mesh.
    GlowFlare() = default;
    // The point's colour, size (its scale's x and y) and position in the mesh's space, then the
    // codes of its name.
    GlowFlare(const RefPoint& point, MeshObject& owner);
    // Reads the codes of a name (see the class comment of the layer); an empty name keeps the
    // defaults. The phase starts at the phase offset.
    void ParseName(const char* name);
    // Moves the phase on and, for pulse and blink flares, sets the colour and size from the
    // brightness.
    void Update(float step);

    int32_t kind = kSteady;
    Color baseColor{1.0f, 1.0f, 1.0f, 1.0f};
    float width = 1.0f;
    float height = 1.0f;
    Vector3 position;
    float phaseOffset = 0.0f;
    // Phase cycles per second.
    float speed = 0.0f;
    int32_t animateSize = 0;
    int32_t constantColor = 0;
    // 1: the sprite keeps its size however far it is.
    float growth = 1.0f;
    int32_t cell = 0;
    MeshObject* mesh = nullptr;
    Color currentColor{1.0f, 1.0f, 1.0f, 1.0f};
    float phase = 0.0f;
    float sizeFactorX = 1.0f;
    float sizeFactorY = 1.0f;
};

// Name codes, each letter found by its first occurrence in the upper-cased name: "T" and the digit 0,
// 1 or 2 right after it the kind (steady, pulse, blink; pulse and blink cycle 10 times a second
// unless "S" says otherwise), "F" 0-100 the starting phase in hundredths, "G" 0-100 the growth with
// distance, "S" 0-100 the speed in tenths of a cycle per second, "U" the texture cell, "R" the size
// follows the brightness, "C" the colour does not. T1S20F50 pulses twice a second from mid-cycle.
class FlareLayer : public LayerItem
{
public:
    static constexpr const char* kTextureName = "flare.dds";
    static constexpr const char* kCellFile = "DATA\\TEXTURE\\flare.tuv";

    // Joins "LAYER_PARTICLES" and takes the flare texture and its cells.
    FlareLayer();
    ~FlareLayer() override;
    // A flare for the point, placed after the other flares of the mesh object; true.
    bool AddFlare(const RefPoint& point, MeshObject& mesh);
    // Deletes every flare of the mesh object; true when there was one.
    bool RemoveFlares(const MeshObject& mesh);
    // Deletes the flares of every mesh object below the node, for a node about to release its
    // children where their destructors cannot reach this layer; true when there was one.
    bool RemoveFlaresUnder(const SceneObject& node);
    // Updates every flare.
    void UpdatePass3(float step) override;
    // One camera-facing quad per flare of a drawn mesh, all in one additive batch.
    void Render(float t) override;

    const std::vector<GlowFlare>& GetFlares() const { return m_flares; }
    // The flares the last Render drew, and their vertices (four each).
    int32_t GetDrawnCount() const { return m_drawnCount; }
    const VertexArray<QuadVertex>& GetVertices() const { return m_vertices; }
    int32_t GetCellCount() const { return static_cast<int32_t>(m_cells.size()); }

private:
    // Deletes the flares that go; true when there was one.
    bool RemoveFlaresIf(const std::function<bool(const GlowFlare&)>& goes);
    // Writes the flare's quad at place slot, with the mesh-to-camera matrix.
    void BuildQuad(const GlowFlare& flare, const Matrix4& meshToCamera, int32_t slot);

    VertexArray<QuadVertex> m_vertices{32, 128};
    int32_t m_drawnCount = 0;
    TextureRef m_texture;
    std::vector<GlowFlare> m_flares;
    std::vector<TexRect> m_cells;
};
