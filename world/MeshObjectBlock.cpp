// Parsing and checking one mesh object block.
#include "world/MeshObjectBlock.h"

#include "platform/d3dx/D3DXMesh.h"
#include "platform/d3dx/FvfLayout.h"
#include "platform/io/BinaryReader.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace
{
// The format attribute lets the compiler check each call's arguments against its printf-style
// format string.
std::string Problem(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Problem(const char* format, ...)
{
    // Messages are formatted into 160 characters; vsnprintf cuts a longer message short rather
    // than overrunning the buffer.
    char text[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// Bytes a block needs after its header for F faces and V vertices, up to
// and including the material count.
uint64_t GeometryBytes(uint64_t faces, uint64_t vertices)
{
    // Per face: 6 bytes of indices, 4 of attribute and 12 of adjacency; then 4 bytes of adjacency
    // size and 4 of material count. For 10 faces and 100 vertices that is 3200 + 220 + 8 = 3428
    // bytes. The arithmetic is 64-bit, so two full 32-bit counts cannot wrap it.
    return vertices * MESH_VERTEX_SIZE + faces * (6 + 4 + 12) + 4 + 4;
}

// The counts come back through the out parameters because the block's vectors are still empty.
// Every check here runs before anything is allocated, so a huge count is rejected rather than
// sized.
std::string ReadHeader(BinaryReader& file, MeshObjectBlock& block, uint32_t& faces, uint32_t& vertices)
{
    block.id = file.ReadUInt32();
    block.fvf = file.ReadUInt32();
    block.reserved = file.ReadUInt32();
    faces = file.ReadUInt32();
    vertices = file.ReadUInt32();
    if (file.Failed())
        return "the header is cut short";
    // Vertices are later copied raw into 32-byte MeshVertex records, so a format of any other size
    // would misread them.
    if (D3DXGetFVFVertexSize(block.fvf) != MESH_VERTEX_SIZE)
        return Problem("vertex format %u does not describe 32-byte vertices", block.fvf);
    if (vertices > MESH_MAX_VERTICES)
        return Problem("%u vertices are more than 16-bit indices reach", vertices);
    // Comparing against the remaining bytes before any resize keeps a forged count from asking for
    // gigabytes.
    if (GeometryBytes(faces, vertices) > file.Remaining())
        return Problem("%u faces and %u vertices need more than the %zu bytes left", faces, vertices,
                       file.Remaining());
    return {};
}

// Indices and attributes are read in full and the reader's failure is checked once; only then is
// each index tested. An error names the face as i / 3, so a bad index at position 7 reports face
// 2.
std::string ReadFaces(BinaryReader& file, MeshObjectBlock& block, uint32_t faces)
{
    // The size_t cast keeps faces × 3 from wrapping in 32 bits.
    block.indices.resize(size_t(faces) * 3);
    for (uint16_t& index : block.indices)
        index = file.ReadUInt16();
    block.attributes.resize(faces);
    for (uint32_t& attribute : block.attributes)
        attribute = file.ReadUInt32();
    if (file.Failed())
        return "the faces are cut short";
    for (size_t i = 0; i < block.indices.size(); ++i)
        if (block.indices[i] >= block.VertexCount())
            return Problem("face %zu uses vertex %u of %u", i / 3, block.indices[i], block.VertexCount());
    return {};
}

std::string ReadAdjacency(BinaryReader& file, MeshObjectBlock& block)
{
    // The size is a byte count and must be exactly 12 (three u32) per face. The 64-bit product
    // keeps a face count near 2^32 from wrapping into a match.
    const uint32_t bytes = file.ReadUInt32();
    if (file.Failed())
        return "the adjacency size is cut short";
    if (uint64_t(bytes) != uint64_t(block.FaceCount()) * 12)
        return Problem("%u bytes of adjacency for %u faces", bytes, block.FaceCount());
    block.adjacency.resize(size_t(block.FaceCount()) * 3);
    for (uint32_t& neighbour : block.adjacency)
        neighbour = file.ReadUInt32();
    if (file.Failed())
        return "the adjacency is cut short";
    // D3DX_NO_ADJACENCY marks an edge with no neighbour and is the only value allowed at or above
    // the face count.
    for (size_t i = 0; i < block.adjacency.size(); ++i)
        if (block.adjacency[i] != D3DX_NO_ADJACENCY && block.adjacency[i] >= block.FaceCount())
            return Problem("face %zu names face %u of %u as its neighbour", i / 3, block.adjacency[i],
                           block.FaceCount());
    return {};
}

void ReadMaterial(BinaryReader& file, MeshMaterialRecord& record)
{
    // Each colour is addressed from its r member and filled as four consecutive floats in
    // D3DCOLORVALUE's r, g, b, a order. Sixteen colour floats, the power, two ids and eight words
    // make 68 + 4 + 8 + 32 = 108 bytes, MESH_MATERIAL_RECORD_SIZE.
    float* colours[] = {&record.material.Diffuse.r, &record.material.Ambient.r, &record.material.Specular.r,
                        &record.material.Emissive.r};
    for (float* colour : colours)
        for (int c = 0; c < 4; ++c)
            colour[c] = file.ReadFloat();
    record.material.Power = file.ReadFloat();
    record.texture0Id = file.ReadUInt32();
    record.texture1Id = file.ReadUInt32();
    for (uint32_t& word : record.words)
        word = file.ReadUInt32();
}

std::string ReadMaterials(BinaryReader& file, MeshObjectBlock& block)
{
    // The attribute check comes last because it needs the material count. The attributes
    // themselves were read earlier by ReadFaces.
    const uint32_t count = file.ReadUInt32();
    if (file.Failed())
        return "the material count is cut short";
    if (uint64_t(count) * MESH_MATERIAL_RECORD_SIZE > file.Remaining())
        return Problem("%u materials need more than the %zu bytes left", count, file.Remaining());
    block.materials.resize(count);
    for (MeshMaterialRecord& record : block.materials)
        ReadMaterial(file, record);
    if (file.Failed())
        return "the materials are cut short";
    for (uint32_t f = 0; f < block.FaceCount(); ++f)
        if (block.attributes[f] >= count)
            return Problem("face %u has attribute %u of %u materials", f, block.attributes[f], count);
    return {};
}
} // namespace

std::string ParseMeshObjectBlock(BinaryReader& file, MeshObjectBlock& block)
{
    // The block is reset on entry and again on any failure, so a caller never keeps a half-filled
    // block.
    block = MeshObjectBlock();
    uint32_t faces = 0, vertices = 0;
    std::string problem = ReadHeader(file, block, faces, vertices);
    if (problem.empty())
    {
        block.vertices.resize(vertices);
        if (!file.ReadBytes(block.vertices.data(), size_t(vertices) * MESH_VERTEX_SIZE))
            problem = "the vertices are cut short";
    }
    if (problem.empty())
        problem = ReadFaces(file, block, faces);
    if (problem.empty())
        problem = ReadAdjacency(file, block);
    if (problem.empty())
        problem = ReadMaterials(file, block);
    if (!problem.empty())
        block = MeshObjectBlock();
    return problem;
}

// The block is walked by its counts only, without moving the reader or checking any contents. The
// memcpy reads avoid unaligned loads. Each step first confirms that the next count word lies
// within the bytes left before reading it.
bool MeshObjectBlockFits(const BinaryReader& file)
{
    const uint8_t* at = file.Data() + file.Position();
    const uint64_t left = file.Remaining();
    auto word = [&](uint64_t offset)
    {
        uint32_t value = 0;
        std::memcpy(&value, at + offset, 4);
        return uint64_t(value);
    };
    constexpr uint64_t kHeader = 5 * 4;
    if (left < kHeader)
        return false;
    // Faces and vertices are the fourth and fifth header words, at byte offsets 12 and 16.
    const uint64_t faces = word(12), vertices = word(16);
    // Here end points at the adjacency size word, past the vertices, indices and attributes.
    uint64_t end = kHeader + vertices * MESH_VERTEX_SIZE + faces * (6 + 4);
    if (end + 4 > left)
        return false;
    end += 4 + word(end); // the adjacency size, then the adjacency
    if (end + 4 > left)
        return false;
    end += 4 + word(end) * MESH_MATERIAL_RECORD_SIZE;
    return end <= left;
}
