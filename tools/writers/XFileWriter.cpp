// Text .x writing and the articulated test figure.
#include "tools/writers/XFileWriter.h"

#include "tools/writers/BoxSide.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>

using namespace d3dx;

// The order matches the Bone enum below. Each name serves as both a frame name and a skin bone
// name, so the skin finds its frames.
const char* const kFigureBoneNames[5] = {"Hips", "Torso", "Head", "ArmL", "ArmR"};

namespace
{
// ---- text ----

const std::string& Checked(const std::string& name)
{
    // An empty name is allowed, and Header then writes the type alone. Any other name must pass
    // IsXFileName, or invalid_argument is thrown with the name.
    if (!name.empty() && !IsXFileName(name))
        throw std::invalid_argument("not a .x name: \"" + name + "\"");
    return name;
}

const std::string& CheckedString(const std::string& text)
{
    // The text is written between double quotes on one line, so a quote or a line break in it
    // would end or split the string.
    if (text.find_first_of("\"\r\n") != std::string::npos)
        throw std::invalid_argument("not a .x string: \"" + text + "\"");
    return text;
}

std::string Float(float value)
{
    char text[48];
    // Nine significant digits are enough to read a float back exactly. When the text has no '.',
    // ".0" goes in before any exponent so it reads as a float: 2 gives "2.0", and 1e10 gives
    // "1e+10", then "1.0e+10".
    std::snprintf(text, sizeof text, "%.9g", double(value));
    std::string s = text;
    if (s.find('.') == std::string::npos)
    {
        const size_t e = s.find('e');
        s.insert(e == std::string::npos ? s.size() : e, ".0");
    }
    return s;
}

class XText
{
  public:
    // Each nesting level indents by one space.
    void Line(const std::string& text) { m_Out += std::string(size_t(m_Depth) * 1, ' ') + text + "\n"; }
    // Each Open must be matched by a Close. Close lowers the depth before writing, so the brace
    // lines up with its header.
    void Open(const std::string& header)
    {
        Line(header + " {");
        ++m_Depth;
    }
    void Close()
    {
        --m_Depth;
        Line("}");
    }
    // Items separated by ",", the list closed with ";".
    void List(const std::vector<std::string>& items)
    {
        // Each item but the last ends with ",", and the last ends with ";". For items a and b the
        // lines are "a," and "b;". An empty list writes a lone ";".
        for (size_t i = 0; i < items.size(); ++i)
            Line(items[i] + (i + 1 < items.size() ? "," : ";"));
        if (items.empty())
            Line(";");
    }
    // Returned by reference so that raw text (the file header, the template block) can be appended
    // without indentation.
    std::string& Out() { return m_Out; }

  private:
    std::string m_Out;
    int m_Depth = 0;
};

// Each value is followed by ';'. For {1, 2, 3} this gives "1.0;2.0;3.0;", and the caller adds the
// separator that closes the member.
std::string Floats(const float* values, int count)
{
    std::string s;
    for (int i = 0; i < count; ++i)
        s += Float(values[i]) + ";";
    return s;
}

// The 16 values are read in memory order from _11, row by row. The final ";;" closes both the
// array and the Matrix4x4.
std::string Matrix(const D3DXMATRIX& m)
{
    std::string s;
    for (int i = 0; i < 16; ++i)
        s += Float((&m._11)[i]) + (i < 15 ? "," : ";;");
    return s;
}

// An empty name gives an anonymous object, with the type alone.
std::string Header(const char* type, const std::string& name)
{
    return name.empty() ? type : std::string(type) + " " + Checked(name);
}

void WriteFaces(XText& x, const std::vector<std::array<DWORD, 3>>& faces)
{
    // Every face is written as a triangle, "3;a,b,c;", after the face count.
    x.Line(std::to_string(faces.size()) + ";");
    std::vector<std::string> items;
    for (const auto& f : faces)
        items.push_back("3;" + std::to_string(f[0]) + "," + std::to_string(f[1]) + "," +
                        std::to_string(f[2]) + ";");
    x.List(items);
}

void WriteVectors(XText& x, const std::vector<D3DXVECTOR3>& vectors)
{
    x.Line(std::to_string(vectors.size()) + ";");
    std::vector<std::string> items;
    for (const D3DXVECTOR3& v : vectors)
        items.push_back(Floats(&v.x, 3));
    x.List(items);
}

// The members follow the Material template's order: face colour RGBA, power, specular RGB,
// emissive RGB. Each colour is read as consecutive floats from its first member. The
// TextureFilename child appears only when a file is given.
void WriteMaterial(XText& x, const XMaterial& material)
{
    x.Open("Material");
    x.Line(Floats(&material.faceColour.r, 4) + ";");
    x.Line(Float(material.power) + ";");
    x.Line(Floats(&material.specular.x, 3) + ";");
    x.Line(Floats(&material.emissive.x, 3) + ";");
    if (!material.textureFile.empty())
    {
        x.Open("TextureFilename");
        x.Line("\"" + CheckedString(material.textureFile) + "\";");
        x.Close();
    }
    x.Close();
}

void WriteSkinHeader(XText& x, const XMesh& mesh)
{
    // Counts the bones that name each vertex, ignoring indices past the vertex list. The face
    // maximum sums its three corners' counts: corners named by 1, 2 and 2 bones give 5.
    std::vector<DWORD> perVertex(mesh.positions.size(), 0);
    for (const XSkinWeights& bone : mesh.skin)
        for (DWORD v : bone.vertices)
            if (v < perVertex.size())
                ++perVertex[v];
    DWORD maxVertex = 0, maxFace = 0;
    for (DWORD count : perVertex)
        maxVertex = std::max(maxVertex, count);
    for (const auto& face : mesh.faces)
        maxFace = std::max(maxFace, perVertex[face[0]] + perVertex[face[1]] + perVertex[face[2]]);
    x.Open("XSkinMeshHeader");
    x.Line(std::to_string(maxVertex) + ";");
    x.Line(std::to_string(maxFace) + ";");
    // The bone count is the number of SkinWeights objects written after this header.
    x.Line(std::to_string(mesh.skin.size()) + ";");
    x.Close();
}

void WriteSkinWeights(XText& x, const XSkinWeights& bone)
{
    x.Open("SkinWeights");
    x.Line("\"" + CheckedString(bone.boneName) + "\";");
    // The count line comes from the vertex list, and the weights list follows the vertex list.
    x.Line(std::to_string(bone.vertices.size()) + ";");
    std::vector<std::string> vertices, weights;
    for (DWORD v : bone.vertices)
        vertices.push_back(std::to_string(v));
    for (float w : bone.weights)
        weights.push_back(Float(w));
    x.List(vertices);
    x.List(weights);
    // The bone's offset matrix, which moves a vertex from mesh space into the bone's space.
    x.Line(Matrix(bone.offset));
    x.Close();
}

void WriteMesh(XText& x, const XMesh& mesh)
{
    // Positions and faces come first. Each child object below is written only when its data is
    // non-empty, and the skin comes last.
    x.Open(Header("Mesh", mesh.name));
    WriteVectors(x, mesh.positions);
    WriteFaces(x, mesh.faces);
    if (!mesh.normals.empty())
    {
        x.Open("MeshNormals");
        WriteVectors(x, mesh.normals);
        WriteFaces(x, mesh.faces); // one normal per vertex: the same corners
        x.Close();
    }
    if (!mesh.texCoords.empty())
    {
        x.Open("MeshTextureCoords");
        // One texture coordinate per vertex, in vertex order.
        x.Line(std::to_string(mesh.texCoords.size()) + ";");
        std::vector<std::string> items;
        for (const D3DXVECTOR2& uv : mesh.texCoords)
            items.push_back(Floats(&uv.x, 2));
        x.List(items);
        x.Close();
    }
    if (!mesh.materials.empty())
    {
        x.Open("MeshMaterialList");
        x.Line(std::to_string(mesh.materials.size()) + ";");
        // Faces beyond faceMaterials get material 0. With 12 faces and 10 entries, the last two
        // use material 0.
        x.Line(std::to_string(mesh.faces.size()) + ";");
        std::vector<std::string> items;
        for (size_t f = 0; f < mesh.faces.size(); ++f)
            items.push_back(std::to_string(f < mesh.faceMaterials.size() ? mesh.faceMaterials[f] : 0));
        x.List(items);
        for (const XMaterial& material : mesh.materials)
            WriteMaterial(x, material);
        x.Close();
    }
    if (!mesh.skin.empty())
    {
        // The skin header precedes the SkinWeights objects of the same mesh.
        WriteSkinHeader(x, mesh);
        for (const XSkinWeights& bone : mesh.skin)
            WriteSkinWeights(x, bone);
    }
    x.Close();
}

void WriteFrame(XText& x, const XFrame& frame)
{
    // The transform comes first, then the meshes, then the children recursively, so the text's
    // nesting mirrors the frame tree.
    x.Open(Header("Frame", frame.name));
    x.Open("FrameTransformMatrix");
    x.Line(Matrix(frame.transform));
    x.Close();
    for (const XMesh& mesh : frame.meshes)
        WriteMesh(x, mesh);
    for (const XFrame& child : frame.children)
        WriteFrame(x, child);
    x.Close();
}

template <class Keys, class Values> void WriteKeys(XText& x, int type, const Keys& keys, Values values)
{
    // An empty key list writes no AnimationKey at all.
    if (keys.empty())
        return;
    x.Open("AnimationKey");
    x.Line(std::to_string(type) + ";");
    x.Line(std::to_string(keys.size()) + ";");
    std::vector<std::string> items;
    for (const auto& key : keys)
    {
        const std::vector<float> v = values(key);
        // Each key reads "tick;count;v1,v2,...;;". A rotation key at tick 10 with the identity
        // quaternion gives "10;4;1.0,0.0,0.0,0.0;;".
        std::string item = std::to_string(key.tick) + ";" + std::to_string(v.size()) + ";";
        for (size_t i = 0; i < v.size(); ++i)
            item += Float(v[i]) + (i + 1 < v.size() ? "," : ";;");
        items.push_back(item);
    }
    x.List(items);
    x.Close();
}

void WriteAnimation(XText& x, const XAnimation& animation)
{
    x.Open("Animation");
    // The throw comes after Open has already written, but WriteXFile then returns no text at all.
    if (animation.frameName.empty())
        throw std::invalid_argument("an animation names no frame");
    // The animated frame is named by reference in braces, so it must match a frame name written
    // earlier.
    x.Line("{ " + Checked(animation.frameName) + " }");
    // The key types follow the call sites: 0 for rotation, 1 for scale, 2 for position and 4 for
    // matrix.
    WriteKeys(x, 0, animation.rotations,
              [](const XRotationKey& k) {
                  // The quaternion is stored with w first.
                  return std::vector<float>{k.value.w, k.value.x, k.value.y, k.value.z};
              });
    WriteKeys(x, 1, animation.scales,
              [](const XVectorKey& k) {
                  return std::vector<float>{k.value.x, k.value.y, k.value.z};
              });
    WriteKeys(x, 2, animation.positions,
              [](const XVectorKey& k) {
                  return std::vector<float>{k.value.x, k.value.y, k.value.z};
              });
    WriteKeys(x, 4, animation.matrices,
              [](const XMatrixKey& k) { return std::vector<float>(&k.value._11, &k.value._11 + 16); });
    x.Close();
}

// The declarations of the templates our objects use, in the order exporters
// write them, each after a comment line saying what it lays out.
const char* const kTemplateDeclarations[] = {
    "// Geometry",
    "template Vector {\n <3D82AB5E-62DA-11cf-AB39-0020AF71E433>\n FLOAT x;\n FLOAT y;\n FLOAT z;\n}",
    "template Coords2d {\n <F6F23F44-7686-11cf-8F52-0040333594A3>\n FLOAT u;\n FLOAT v;\n}",
    "template Matrix4x4 {\n <F6F23F45-7686-11cf-8F52-0040333594A3>\n array FLOAT matrix[16];\n}",
    "template ColorRGBA {\n <35FF44E0-6C7C-11cf-8F52-0040333594A3>\n FLOAT red;\n FLOAT green;\n"
    " FLOAT blue;\n FLOAT alpha;\n}",
    "template ColorRGB {\n <D3E16E81-7835-11cf-8F52-0040333594A3>\n FLOAT red;\n FLOAT green;\n"
    " FLOAT blue;\n}",
    "# Materials",
    "template TextureFilename {\n <A42790E1-7810-11cf-8F52-0040333594A3>\n STRING filename;\n}",
    "template Material {\n <3D82AB4D-62DA-11cf-AB39-0020AF71E433>\n ColorRGBA faceColor;\n FLOAT power;\n"
    " ColorRGB specularColor;\n ColorRGB emissiveColor;\n [...]\n}",
    "// Meshes",
    "template MeshFace {\n <3D82AB5F-62DA-11cf-AB39-0020AF71E433>\n DWORD nFaceVertexIndices;\n"
    " array DWORD faceVertexIndices[nFaceVertexIndices];\n}",
    "template MeshTextureCoords {\n <F6F23F40-7686-11cf-8F52-0040333594A3>\n DWORD nTextureCoords;\n"
    " array Coords2d textureCoords[nTextureCoords];\n}",
    "template MeshMaterialList {\n <F6F23F42-7686-11cf-8F52-0040333594A3>\n DWORD nMaterials;\n"
    " DWORD nFaceIndexes;\n array DWORD faceIndexes[nFaceIndexes];\n"
    " [Material <3D82AB4D-62DA-11cf-AB39-0020AF71E433>]\n}",
    "template MeshNormals {\n <F6F23F43-7686-11cf-8F52-0040333594A3>\n DWORD nNormals;\n"
    " array Vector normals[nNormals];\n DWORD nFaceNormals;\n array MeshFace faceNormals[nFaceNormals];\n}",
    "template Mesh {\n <3D82AB44-62DA-11cf-AB39-0020AF71E433>\n DWORD nVertices;\n"
    " array Vector vertices[nVertices];\n DWORD nFaces;\n array MeshFace faces[nFaces];\n [...]\n}",
    "# Frames",
    "template FrameTransformMatrix {\n <F6F23F41-7686-11cf-8F52-0040333594A3>\n Matrix4x4 frameMatrix;\n}",
    "template Frame {\n <3D82AB46-62DA-11cf-AB39-0020AF71E433>\n [...]\n}",
    "// Skinning",
    "template XSkinMeshHeader {\n <3CF169CE-FF7C-44ab-93C0-F78F62D172E2>\n WORD nMaxSkinWeightsPerVertex;\n"
    " WORD nMaxSkinWeightsPerFace;\n WORD nBones;\n}",
    "# which first vertex each vertex copies",
    "template VertexDuplicationIndices {\n <B8D65549-D7C9-4995-89CF-53A9A8B031E3>\n DWORD nIndices;\n"
    " DWORD nOriginalVertices;\n array DWORD indices[nIndices];\n}",
    "// one per bone",
    "template SkinWeights {\n <6F0D123B-BAD2-4167-A0D0-80224F25FABB>\n STRING transformNodeName;\n"
    " DWORD nWeights;\n array DWORD vertexIndices[nWeights];\n array FLOAT weights[nWeights];\n"
    " Matrix4x4 matrixOffset;\n}",
    "# Animation",
    "template AnimTicksPerSecond {\n <9E415A43-7BA6-4a73-8743-B73D47E88476>\n DWORD AnimTicksPerSecond;\n}",
    "template FloatKeys {\n <10DD46A9-775B-11cf-8F52-0040333594A3>\n DWORD nValues;\n"
    " array FLOAT values[nValues];\n}",
    "template TimedFloatKeys {\n <F406B180-7B3B-11cf-8F52-0040333594A3>\n DWORD time;\n FloatKeys tfkeys;\n}",
    "template AnimationKey {\n <10DD46A8-775B-11cf-8F52-0040333594A3>\n DWORD keyType;\n DWORD nKeys;\n"
    " array TimedFloatKeys keys[nKeys];\n}",
    "template Animation {\n <3D82AB4F-62DA-11cf-AB39-0020AF71E433>\n [...]\n}",
    "template AnimationSet {\n <3D82AB50-62DA-11cf-AB39-0020AF71E433>\n"
    " [Animation <3D82AB4F-62DA-11cf-AB39-0020AF71E433>]\n}",
};

void DeclareTemplates(XText& x)
{
    // The declarations are appended raw, one per line, without indentation. The "//" and "#"
    // entries are both comment lines in .x text.
    for (const char* declaration : kTemplateDeclarations)
        x.Out() += std::string(declaration) + "\n";
    x.Out() += "\n";
}
} // namespace

// A name starts with a letter or '_', and the rest may also use digits, '-' and '.'. "ArmL"
// passes, while "2Arm", "Arm L" and an empty name fail.
bool IsXFileName(const std::string& name)
{
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    auto rest = [&](char c) { return letter(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; };
    if (name.empty() || !letter(name[0]))
        return false;
    for (char c : name)
        if (!rest(c))
            return false;
    return true;
}

std::vector<FigureMotionSet> DriverFigureMotions()
{
    // Each entry holds a name, a motion, its length in seconds and whether it plays back to rest.
    // The entries with the last flag set reuse the motion of the entry before them.
    return {{"IDLE", FigureMotion::Breathe, 2.0f, false},
            {"STUUR_LINKS", FigureMotion::SteerLeft, 0.5f, false},
            {"STUUR_LINKS_TERUG", FigureMotion::SteerLeft, 0.5f, true},
            {"STUUR_RECHTS", FigureMotion::SteerRight, 0.5f, false},
            {"STUUR_RECHTS_TERUG", FigureMotion::SteerRight, 0.5f, true},
            {"BUMP_BOTS", FigureMotion::Bump, 0.4f, false},
            {"ACHTERUIT", FigureMotion::Reverse, 0.8f, false},
            {"ACHTERUIT_TERUG", FigureMotion::Reverse, 0.8f, true},
            {"MENU_IDLE", FigureMotion::Breathe, 3.0f, false},
            {"MENU_MOVE", FigureMotion::Reverse, 1.5f, false}};
}

std::string WriteXFile(const XFileDescription& description, XFileTemplates templates)
{
    XText x;
    // The .x text header: format 0303, text encoding, 32-bit floats.
    x.Out() = "xof 0303txt 0032\n\n";
    if (templates == XFileTemplates::Declared)
        DeclareTemplates(x);
    // A zero rate writes no AnimTicksPerSecond object.
    if (description.ticksPerSecond)
    {
        x.Open("AnimTicksPerSecond");
        x.Line(std::to_string(description.ticksPerSecond) + ";");
        x.Close();
    }
    // The frames go before the animation sets, whose animations refer to frames by name.
    for (const XFrame& frame : description.frames)
        WriteFrame(x, frame);
    for (const XAnimationSet& set : description.animationSets)
    {
        x.Open(Header("AnimationSet", set.name));
        for (const XAnimation& animation : set.animations)
            WriteAnimation(x, animation);
        x.Close();
    }
    return x.Out();
}

// ---- the articulated figure ----
namespace
{
// The indices match kFigureBoneNames, kParent and kLocal, and kBones is their count.
enum Bone
{
    kHips,
    kTorso,
    kHead,
    kArmL,
    kArmR,
    kBones
};
// Hips is the root, the torso hangs from the hips, and the head and both arms hang from the torso.
// Each parent's index is lower than its child's.
const int kParent[kBones] = {-1, kHips, kTorso, kTorso, kTorso};
// Each bone's place relative to its parent, in heights.
const D3DXVECTOR3 kLocal[kBones] = {
    {0.0f, 0.15f, 0.0f}, {0.0f, 0.15f, 0.0f}, {0.0f, 0.45f, 0.0f}, {-0.2f, 0.36f, 0.0f}, {0.2f, 0.36f, 0.0f}};

struct Box
{
    D3DXVECTOR3 min, max;
    int bone;
    int sharedBone; // -1, or the bone that shares the vertices at z = min.z (the shoulder end)
};
// The arms extend forward from z = 0. Their min.z end is the shoulder, shared with the torso.
const Box kBoxes[] = {{{-0.15f, 0.0f, -0.1f}, {0.15f, 0.3f, 0.1f}, kHips, -1},
                      {{-0.15f, 0.3f, -0.08f}, {0.15f, 0.72f, 0.08f}, kTorso, -1},
                      {{-0.08f, 0.75f, -0.08f}, {0.08f, 1.0f, 0.08f}, kHead, -1},
                      {{-0.24f, 0.62f, 0.0f}, {-0.16f, 0.7f, 0.32f}, kArmL, kTorso},
                      {{0.16f, 0.62f, 0.0f}, {0.24f, 0.7f, 0.32f}, kArmR, kTorso}};

D3DXVECTOR3 BindPosition(int bone, float height)
{
    // Sums the local offsets from the bone up to the root, scaled by height. The head at height 2
    // gives (0, (0.15 + 0.15 + 0.45) * 2, 0) = (0, 1.5, 0).
    D3DXVECTOR3 at(0.0f, 0.0f, 0.0f);
    for (int b = bone; b >= 0; b = kParent[b])
        at += kLocal[b] * height;
    return at;
}

void AddQuad(XMesh& mesh, const D3DXVECTOR3 corners[4], const D3DXVECTOR3& outward)
{
    // The first index is taken before pushing, since the faces refer to these four new vertices.
    // Each side gets its own vertices so that it carries its own normal and UVs.
    const DWORD first = DWORD(mesh.positions.size());
    static const D3DXVECTOR2 uvs[4] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    for (int i = 0; i < 4; ++i)
    {
        mesh.positions.push_back(corners[i]);
        mesh.normals.push_back(outward);
        mesh.texCoords.push_back(uvs[i]);
    }
    AddOutwardQuadFaces(mesh.faces, first, corners, outward);
}

void AddBox(XMesh& mesh, const Box& box, float height,
            std::vector<std::vector<std::pair<DWORD, float>>>& weights)
{
    const D3DXVECTOR3 lo = box.min * height, hi = box.max * height;
    const DWORD first = DWORD(mesh.positions.size());
    // Three axes times two sides gives the six sides of the box, each added as its own quad.
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side)
        {
            const BoxSide quad(lo, hi, axis, side);
            AddQuad(mesh, quad.corners, quad.outward);
        }
    for (DWORD vtx = first; vtx < mesh.positions.size(); ++vtx)
    {
        // On a box with a shared bone, the vertices at its min z are split 0.5 and 0.5 between
        // both bones, so the shoulder bends with the torso as well as the arm. All other vertices
        // follow their own bone fully.
        const bool shoulder = box.sharedBone >= 0 && mesh.positions[vtx].z <= lo.z;
        if (shoulder)
        {
            weights[box.bone].emplace_back(vtx, 0.5f);
            weights[box.sharedBone].emplace_back(vtx, 0.5f);
        }
        else
            weights[box.bone].emplace_back(vtx, 1.0f);
    }
}

XFrame BoneFrame(int bone, float height)
{
    XFrame frame;
    frame.name = kFigureBoneNames[bone];
    // The frame holds only its offset from the parent, the same offset that BindPosition
    // accumulates.
    D3DXMatrixTranslation(&frame.transform, kLocal[bone].x * height, kLocal[bone].y * height,
                          kLocal[bone].z * height);
    // The children are found by scanning kParent, which builds the tree from the hips downward.
    for (int child = 0; child < kBones; ++child)
        if (kParent[child] == bone)
            frame.children.push_back(BoneFrame(child, height));
    return frame;
}

// The bone's turn (yaw, pitch, roll in degrees) at the pose of a motion.
D3DXVECTOR3 PoseTurn(FigureMotion motion, int bone)
{
    switch (motion)
    {
    case FigureMotion::SteerLeft:
        // The test bone >= kArmL covers both arms, since they are the last two enum values.
        return bone == kTorso  ? D3DXVECTOR3(0, 0, 15)
               : bone >= kArmL ? D3DXVECTOR3(-20, 0, 0)
                               : D3DXVECTOR3(0, 0, 0);
    case FigureMotion::SteerRight:
        return bone == kTorso  ? D3DXVECTOR3(0, 0, -15)
               : bone >= kArmL ? D3DXVECTOR3(20, 0, 0)
                               : D3DXVECTOR3(0, 0, 0);
    case FigureMotion::Bump:
        return bone == kHead    ? D3DXVECTOR3(0, 25, 0)
               : bone == kTorso ? D3DXVECTOR3(0, 10, 0)
                                : D3DXVECTOR3(0, 0, 0);
    case FigureMotion::Reverse:
        return bone == kTorso  ? D3DXVECTOR3(60, 0, 0)
               : bone == kHead ? D3DXVECTOR3(30, 0, 0)
                               : D3DXVECTOR3(0, 0, 0);
    case FigureMotion::Breathe:
        return bone == kHead ? D3DXVECTOR3(0, 6, 0) : D3DXVECTOR3(0, 0, 0);
    // Rest turns nothing, so its pose equals the rest quaternion.
    case FigureMotion::Rest:
        break;
    }
    return D3DXVECTOR3(0, 0, 0);
}

XAnimation BoneAnimation(const FigureMotionSet& set, int bone, float height, DWORD ticksPerSecond)
{
    const D3DXVECTOR3 turn = PoseTurn(set.motion, bone);
    // Identity rotation, (x, y, z, w) = (0, 0, 0, 1).
    D3DXQUATERNION rest(0.0f, 0.0f, 0.0f, 1.0f), pose;
    D3DXQuaternionRotationYawPitchRoll(&pose, D3DXToRadian(turn.x), D3DXToRadian(turn.y),
                                       D3DXToRadian(turn.z));
    std::vector<D3DXQUATERNION> poses = {rest, pose};
    // By default the set goes from rest to the pose. Bump and Breathe go there and back, rest to
    // pose to rest, and ignore backToRest. backToRest reverses the order to pose then rest.
    if (set.motion == FigureMotion::Bump || set.motion == FigureMotion::Breathe)
        poses.push_back(rest);
    else if (set.backToRest)
        std::swap(poses[0], poses[1]);
    // The length is at least 0.01 s. At 0.5 s and 4800 ticks a second, total is 2400.
    const DWORD total = DWORD(std::max(set.seconds, 0.01f) * float(ticksPerSecond));
    XAnimation animation;
    animation.frameName = kFigureBoneNames[bone];
    for (size_t i = 0; i < poses.size(); ++i)
    {
        // The ticks are spread evenly from 0 to total. Three poses over 2400 ticks land at 0, 1200
        // and 2400.
        const DWORD tick = DWORD(total * i / (poses.size() - 1));
        animation.rotations.push_back({tick, StoredRotationKey(poses[i])});
        // Scale stays at 1, and the position key repeats the bone's bind offset, so only the
        // rotation changes.
        animation.scales.push_back({tick, D3DXVECTOR3(1.0f, 1.0f, 1.0f)});
        animation.positions.push_back({tick, kLocal[bone] * height});
    }
    return animation;
}
} // namespace

XFileDescription MakeArticulatedFigure(const ArticulatedFigureDescription& figure)
{
    const float h = figure.height;
    XFileDescription file;
    file.ticksPerSecond = figure.ticksPerSecond;
    XFrame root;
    root.name = "Figure";
    D3DXMatrixIdentity(&root.transform);
    // One mesh holds every box, skinned to all five bone frames.
    XMesh body;
    body.name = "Body";
    std::vector<std::vector<std::pair<DWORD, float>>> weights(kBones);
    for (const Box& box : kBoxes)
        AddBox(body, box, h, weights);
    // Every face uses the single material added below.
    body.faceMaterials.assign(body.faces.size(), 0);
    XMaterial material;
    material.faceColour = figure.colour;
    material.power = 8.0f;
    material.specular = D3DXVECTOR3(0.3f, 0.3f, 0.3f);
    material.textureFile = figure.textureFile;
    body.materials.push_back(material);
    for (int bone = 0; bone < kBones; ++bone)
    {
        XSkinWeights skin;
        skin.boneName = kFigureBoneNames[bone];
        // The vertices and weights that AddBox gathered for this bone.
        for (const auto& [vertex, weight] : weights[bone])
        {
            skin.vertices.push_back(vertex);
            skin.weights.push_back(weight);
        }
        const D3DXVECTOR3 at = BindPosition(bone, h);
        // The offset is the bind position negated, so a vertex is expressed relative to its bone.
        // The head at height 2 gets a translation of (0, -1.5, 0).
        D3DXMatrixTranslation(&skin.offset, -at.x, -at.y, -at.z);
        body.skin.push_back(skin);
    }
    root.meshes.push_back(body);
    root.children.push_back(BoneFrame(kHips, h));
    file.frames.push_back(root);
    // A zero rate leaves AnimTicksPerSecond out of the file, but the keys are still timed at
    // kDefaultTicksPerSecond.
    const DWORD ticks = figure.ticksPerSecond ? figure.ticksPerSecond : kDefaultTicksPerSecond;
    for (const FigureMotionSet& set : figure.sets)
    {
        XAnimationSet animationSet;
        animationSet.name = set.name;
        // Each motion set gets one animation per bone, including the bones that stay at rest.
        for (int bone = 0; bone < kBones; ++bone)
            animationSet.animations.push_back(BoneAnimation(set, bone, h, ticks));
        file.animationSets.push_back(animationSet);
    }
    return file;
}
