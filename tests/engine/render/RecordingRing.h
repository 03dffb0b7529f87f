#pragma once
// A dynamic vertex ring that records what it is asked to do instead of drawing, and keeps what was
// written into it, for the tests of the batches that draw through a ring.

#include "engine/render/DynamicVertexBuffer.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class RecordingRing final : public DynamicVertexBuffer
{
public:
    struct Event
    {
        std::string what;
        int a, b, c;
        const IndexBuffer* indices = nullptr;
        std::vector<uint8_t> bytes;
    };
    // "fill" (byte offset, bytes, discard, the bytes written) when a locked range is unlocked, "draw"
    // (start vertex, vertices, indices) when a batch is drawn.
    std::vector<Event> events;

    // The draws recorded, as start vertex, vertices and indices.
    std::vector<std::vector<int>> Draws() const
    {
        std::vector<std::vector<int>> draws;
        for (const Event& event : events)
            if (event.what == "draw")
                draws.push_back({event.a, event.b, event.c});
        return draws;
    }
    // The ring's vertices from the first, as last written.
    template <typename Vertex> std::vector<Vertex> Vertices(int first, int count) const
    {
        std::vector<Vertex> vertices(static_cast<size_t>(count));
        std::memcpy(vertices.data(), m_contents.data() + static_cast<size_t>(first) * sizeof(Vertex),
                    sizeof(Vertex) * vertices.size());
        return vertices;
    }

protected:
    bool CreateBuffer(int vertexFormat, int capacity) override
    {
        m_contents.assign(static_cast<size_t>(GetVertexFormatStride(vertexFormat) * capacity), 0);
        return true;
    }
    bool RenderPrepairedVertexes() override
    {
        events.push_back({"draw", m_startVertex, m_pendingCount, m_pendingIndexCount, m_indexBuffer, {}});
        return true;
    }
    void* LockRange(int offset, int bytes, bool discard) override
    {
        m_lock = {offset, bytes, discard ? 1 : 0};
        return m_contents.data() + offset;
    }
    bool UnlockRange() override
    {
        const uint8_t* data = m_contents.data() + m_lock[0];
        events.push_back({"fill", m_lock[0], m_lock[1], m_lock[2], nullptr, {data, data + m_lock[1]}});
        return true;
    }

private:
    std::vector<uint8_t> m_contents;
    std::vector<int> m_lock;
};
