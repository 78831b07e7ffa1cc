// The text .x reader and writer: a written figure reads back to the same
// description (and the same text), with or without the template declarations
// exporters put ahead of the objects; the parts of the format our writer does
// not produce (polygons, shared normals, material references, short material
// lists, matrix keys, meshes outside frames) read as .x files mean them, and
// a table of broken files is refused with a reason.
#include "platform/d3dx/XFileParser.h"
#include "tools/writers/XFileWriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace
{
using d3dx::XFileDescription;
using d3dx::XFileParser;
using ::testing::HasSubstr;

// Three sets. The second and third share a motion and a length and differ only in the final flag.
// Set 1, STUUR_LINKS, lasts 0.5 s, and the round trip below finds its last rotation key at tick
// 2400.
ArticulatedFigureDescription Figure()
{
    ArticulatedFigureDescription figure;
    figure.textureFile = "driver.png";
    figure.sets = {{"IDLE", FigureMotion::Breathe, 2.0f, false},
                   {"STUUR_LINKS", FigureMotion::SteerLeft, 0.5f, false},
                   {"STUUR_LINKS_TERUG", FigureMotion::SteerLeft, 0.5f, true}};
    return figure;
}

// Expects the parse to succeed and prints the parser's message when it does not. The description
// is returned either way, so a failing test still goes on to report field by field.
XFileDescription Parse(const std::string& text)
{
    XFileDescription out;
    std::string error;
    // The parser is given the exact length alongside the pointer, so it has to stop at that size
    // rather than at a terminating zero.
    EXPECT_TRUE(XFileParser::Parse(text.data(), text.size(), out, error)) << error;
    return out;
}

// Expects a refusal and returns the parser's reason, so a case can match a fragment of it. The
// offending text is printed if the parse unexpectedly succeeds.
std::string ParseError(const std::string& text)
{
    XFileDescription out;
    std::string error;
    EXPECT_FALSE(XFileParser::Parse(text.data(), text.size(), out, error)) << text;
    // A refused file must leave no frames and no animation sets in the output, so a caller never
    // holds half a file.
    EXPECT_TRUE(out.frames.empty() && out.animationSets.empty());
    return error;
}

TEST(XFileTest, WrittenFigureReadsBackToTheSameDescriptionAndText)
{
    const XFileDescription written = MakeArticulatedFigure(Figure());
    const std::string text = WriteXFile(written);
    const XFileDescription read = Parse(text);
    // Writing what was read must give the written text byte for byte. That holds only if every
    // name, count and float reads back to an equal value.
    EXPECT_EQ(WriteXFile(read), text);

    // 4800 is the rate the writer puts in its AnimTicksPerSecond object; the declared-template
    // test finds "AnimTicksPerSecond {\n 4800;" in the same text.
    EXPECT_EQ(read.ticksPerSecond, 4800u);
    ASSERT_EQ(read.frames.size(), 1u);
    const d3dx::XFrame& root = read.frames[0];
    EXPECT_EQ(root.name, "Figure");
    ASSERT_EQ(root.children.size(), 1u);
    EXPECT_EQ(root.children[0].name, "Hips");
    // Matrices are compared with ==, not within a tolerance, so each float the writer prints must
    // read back to the same value.
    EXPECT_EQ(root.children[0].transform, written.frames[0].children[0].transform);
    ASSERT_EQ(root.meshes.size(), 1u);
    const d3dx::XMesh& body = root.meshes[0];
    const d3dx::XMesh& original = written.frames[0].meshes[0];
    EXPECT_EQ(body.name, "Body");
    EXPECT_EQ(body.positions, original.positions);
    EXPECT_EQ(body.faces, original.faces);
    EXPECT_EQ(body.normals, original.normals);
    EXPECT_EQ(body.texCoords, original.texCoords);
    EXPECT_EQ(body.faceMaterials, original.faceMaterials);
    ASSERT_EQ(body.materials.size(), 1u);
    EXPECT_EQ(body.materials[0].textureFile, "driver.png");
    EXPECT_EQ(body.materials[0].faceColour, original.materials[0].faceColour);
    // One skin entry per bone, in the order of kFigureBoneNames; the loop compares vertices,
    // weights and offset matrix one bone at a time.
    ASSERT_EQ(body.skin.size(), 5u);
    for (size_t b = 0; b < 5; ++b)
    {
        EXPECT_EQ(body.skin[b].boneName, kFigureBoneNames[b]);
        EXPECT_EQ(body.skin[b].vertices, original.skin[b].vertices);
        EXPECT_EQ(body.skin[b].weights, original.skin[b].weights);
        EXPECT_EQ(body.skin[b].offset, original.skin[b].offset);
    }
    // One animation set per figure set, in the order they were given, so index 1 is STUUR_LINKS.
    ASSERT_EQ(read.animationSets.size(), 3u);
    EXPECT_EQ(read.animationSets[1].name, "STUUR_LINKS");
    ASSERT_EQ(read.animationSets[1].animations.size(), 5u);
    // Each set holds one animation per bone, five like the skin, and animation 1 drives Torso.
    const d3dx::XAnimation& torso = read.animationSets[1].animations[1];
    EXPECT_EQ(torso.frameName, "Torso");
    ASSERT_EQ(torso.rotations.size(), 2u);
    // 2400 ticks is 0.5 s at 4800 ticks a second, the length given to STUUR_LINKS.
    EXPECT_EQ(torso.rotations[1].tick, 2400u);
    EXPECT_EQ(torso.rotations[1].value, written.animationSets[1].animations[1].rotations[1].value);
    // Scale and position keys are written and read too, two of each like the rotations.
    EXPECT_EQ(torso.scales.size(), 2u);
    EXPECT_EQ(torso.positions.size(), 2u);
}

// D3DX writes a declaration of each template ahead of the objects: bracketed
// array sizes and restrictions, GUIDs, comments between them. They say
// nothing our objects do not already, so the file reads as if they were not there.
TEST(XFileTest, TemplateDeclarationsAheadOfTheObjectsArePassedOver)
{
    const XFileDescription written = MakeArticulatedFigure(Figure());
    // Declared puts a template declaration ahead of the objects. Each fragment below is one shape
    // those declarations take in the text: a GUID line, a comment before a template, an array
    // sized by a member, a restriction list and the open marker [...].
    const std::string declared = WriteXFile(written, XFileTemplates::Declared);
    for (const char* part :
         {"template XSkinMeshHeader {\n <3CF169CE-FF7C-44ab-93C0-F78F62D172E2>\n",
          "template VertexDuplicationIndices {", "\n// one per bone\ntemplate SkinWeights {",
          " array DWORD vertexIndices[nWeights];\n", "\n# Animation\n", "template AnimTicksPerSecond {",
          " [Material <3D82AB4D-62DA-11cf-AB39-0020AF71E433>]\n", " [...]\n"})
        EXPECT_THAT(declared, HasSubstr(part));
    // The AnimTicksPerSecond template must come before the object of the same name that holds
    // 4800, so the reader meets a declaration first.
    EXPECT_LT(declared.find("template AnimTicksPerSecond"), declared.find("AnimTicksPerSecond {\n 4800;"));
    // The declared text is compared through the plain writer. Reading it must give the description
    // that writes back to the plain text, so nothing in the declarations may add or change an
    // object.
    EXPECT_EQ(WriteXFile(Parse(declared)), WriteXFile(written));

    // Declarations as other tools space them, comments inside and between.
    const std::string packed = "xof 0303txt 0032\n"
                               "template SkinWeights{<6F0D123B-BAD2-4167-A0D0-80224F25FABB> STRING "
                               "transformNodeName; DWORD nWeights; array DWORD vertexIndices[nWeights]; "
                               "array FLOAT weights[ nWeights ]; Matrix4x4 matrixOffset;}\n"
                               "# the header { of the skin\n"
                               "template XSkinMeshHeader { <3CF169CE-FF7C-44ab-93C0-F78F62D172E2>\n"
                               "  WORD nMaxSkinWeightsPerVertex; // at most four\n"
                               "  WORD nMaxSkinWeightsPerFace; WORD nBones; }\n"
                               "// ticks\n"
                               "template AnimTicksPerSecond { <9E415A43-7BA6-4a73-8743-B73D47E88476> "
                               "DWORD AnimTicksPerSecond; }\n"
                               "template Open { <00000000-0000-0000-0000-000000000000> [...] }\n"
                               "template Restricted { <00000000-0000-0000-0000-000000000001> [Open <"
                               "00000000-0000-0000-0000-000000000000>, Frame] }\n"
                               "AnimTicksPerSecond { 30; }\n"
                               "Frame Root { }\n";
    // Everything ahead of the last two objects must be passed over. That includes a brace inside a
    // "#" comment, a "//" comment inside a template, GUIDs, an array size with spaces around it,
    // and a restriction list mixing a name with a GUID and a bare name.
    const XFileDescription file = Parse(packed);
    // 30 comes from the AnimTicksPerSecond object, not from its template of the same name. This
    // shows the declaration was not read as the object.
    EXPECT_EQ(file.ticksPerSecond, 30u);
    ASSERT_EQ(file.frames.size(), 1u);
    EXPECT_EQ(file.frames[0].name, "Root");
}

TEST(XFileTest, EveryFloatIsWrittenWithADecimalPoint)
{
    d3dx::XFileDescription file;
    file.frames.emplace_back();
    file.frames[0].name = "F";
    // A translation sits in the matrix's fourth row, which holds 1, 100, 1e10 and the final 1.
    D3DXMatrixTranslation(&file.frames[0].transform, 1.0f, 100.0f, 1.0e10f);
    const std::string text = WriteXFile(file);
    // Whole values such as 1 and 0 are printed with ".0", so each FLOAT in the text has a decimal
    // point.
    EXPECT_THAT(text, HasSubstr("1.0,0.0,0.0,0.0,"));
    // 1e10 keeps an exponent but its mantissa still gets the point, giving "1.0e+10". The matrix
    // ends in ";;" after its last value.
    EXPECT_THAT(text, HasSubstr("1.0,100.0,1.0e+10,1.0;;"));
}

TEST(XFileTest, DriverMotionsWriteAndNamesAFileCannotHoldAreRefused)
{
    ArticulatedFigureDescription figure;
    figure.sets = DriverFigureMotions();
    // Every driver motion set is written and read back.
    const XFileDescription read = Parse(WriteXFile(MakeArticulatedFigure(figure)));
    // Ten sets; set 5 reads back as BUMP_BOTS, with an underscore. The same name with a slash is
    // refused just below.
    ASSERT_EQ(read.animationSets.size(), 10u);
    EXPECT_EQ(read.animationSets[5].name, "BUMP_BOTS");

    figure.sets = {{"BUMP/BOTS", FigureMotion::Bump, 0.4f, false}};
    // A slash cannot appear in a name, so writing throws invalid_argument instead of producing
    // text the reader would refuse.
    EXPECT_THROW(WriteXFile(MakeArticulatedFigure(figure)), std::invalid_argument);
    figure.sets.clear();
    // A quote inside the texture name would end the quoted string early, so this too throws.
    figure.textureFile = "say \"cheese\".png";
    EXPECT_THROW(WriteXFile(MakeArticulatedFigure(figure)), std::invalid_argument);
    // Letters, digits, underscore, hyphen and dot pass. A leading digit or a space does not.
    EXPECT_TRUE(IsXFileName("Bip01_L-Hand.2"));
    EXPECT_FALSE(IsXFileName("2Hand"));
    EXPECT_FALSE(IsXFileName("Left Hand"));
}

TEST(XFileTest, ReadsTheFormatAsOtherToolsWriteIt)
{
    // Version 0302 with 64-bit floats is read like 0303/32. The Vector template and both comment
    // styles are passed over, and Header is accepted as an object. A top-level Material is later
    // referenced by name, and a Mesh stands outside any frame. A quad face, shared normals, a
    // one-entry face material list and a matrix key are all parts the writer never produces.
    const std::string text = R"(xof 0302txt 0064
template Vector { <3D82AB5E-62DA-11cf-AB39-0020AF71E433> FLOAT x; FLOAT y; FLOAT z; }
// a comment { with a brace
# another
Header { 1; 0; 1; }
Material Red { 1.0; 0.0; 0.0; 1.0;; 5.0; 1.0; 1.0; 1.0;; 0.0; 0.0; 0.0;; TextureFileName { "red.bmp"; } }
Mesh Quad {
  5;
  0.0;0.0;0.0;, 1.0;0.0;0.0;, 1.0;1.0;0.0;, 0.0;1.0;0.0;, 0.5;0.5;1.0;;
  2;
  4;0,1,2,3;,
  3;0,1,4;;
  MeshNormals { 2; 0.0;0.0;-1.0;, 0.0;1.0;0.0;; 2; 4;0,0,0,0;, 3;0,0,1;; }
  MeshMaterialList {
    2; 1; 1;;
    Material { 0.0; 1.0; 0.0; 1.0;; 0.0; 0.0; 0.0; 0.0;; 0.0; 0.0; 0.0;; }
    { Red }
  }
  VertexDuplicationIndices { 5; 5; 0, 1, 2, 3, 4; }
}
AnimationSet Walk {
  Animation { { Quad } AnimationOptions { 1; 0; }
    AnimationKey { 4; 1; 30; 16; 1,0,0,0, 0,1,0,0, 0,0,1,0, 5,6,7,1;;; }
  }
}
)";
    const XFileDescription file = Parse(text);
    // The file gives no AnimTicksPerSecond object.
    EXPECT_EQ(file.ticksPerSecond, 0u); // none given: the loader's 4800
    ASSERT_EQ(file.frames.size(), 1u);
    // A mesh outside any frame is placed in a frame of its own, with an empty name and the
    // identity transform.
    EXPECT_EQ(file.frames[0].name, "");
    EXPECT_TRUE(D3DXMatrixIsIdentity(&file.frames[0].transform));
    // at() makes an absent mesh fail as an exception instead of reading past the vector.
    const d3dx::XMesh& mesh = file.frames[0].meshes.at(0);
    // The quad is fanned into two triangles, each keeping the quad's material.
    ASSERT_EQ(mesh.faces.size(), 3u);
    // The quad 0,1,2,3 fans from its first corner into (0,1,2) and (0,2,3). The triangle 0,1,4
    // follows as face 2.
    EXPECT_EQ(mesh.faces[0], (std::array<DWORD, 3>{0, 1, 2}));
    EXPECT_EQ(mesh.faces[1], (std::array<DWORD, 3>{0, 2, 3}));
    EXPECT_EQ(mesh.faces[2], (std::array<DWORD, 3>{0, 1, 4}));
    // The one-entry list repeats for every face.
    EXPECT_EQ(mesh.faceMaterials, (std::vector<DWORD>{1, 1, 1}));
    // Material 0 is the inline green one. Material 1 is the reference { Red }, resolved to the
    // top-level Material Red.
    ASSERT_EQ(mesh.materials.size(), 2u);
    EXPECT_EQ(mesh.materials[1].textureFile, "red.bmp");
    // 5.0 is the power in Red's definition, so the referenced material is copied whole, not just
    // its texture.
    EXPECT_EQ(mesh.materials[1].power, 5.0f);
    // Normals end up per vertex. The normal faces give all four corners of face 0 normal 0
    // (0,0,-1), and corner 4 of face 1 gets normal 1 (0,1,0). So vertex 4 reads (0,1,0) and vertex
    // 2 reads (0,0,-1).
    EXPECT_EQ(mesh.normals[4], D3DXVECTOR3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(mesh.normals[2], D3DXVECTOR3(0.0f, 0.0f, -1.0f));
    const d3dx::XAnimation& animation = file.animationSets.at(0).animations.at(0);
    // The animation names its target by reference, here the mesh Quad rather than a frame.
    EXPECT_EQ(animation.frameName, "Quad");
    ASSERT_EQ(animation.matrices.size(), 1u);
    // Key type 4 carries 16 values a key; the single key is at tick 30.
    EXPECT_EQ(animation.matrices[0].tick, 30u);
    // _42 is the fourth row's second value, the 6 of "5,6,7,1".
    EXPECT_EQ(animation.matrices[0].value._42, 6.0f);
}

TEST(XFileTest, BrokenFilesAreRefusedWithTheirReason)
{
    // frame, mesh and set are prefixes that a case completes or leaves open. identity closes a
    // FrameTransformMatrix but not the frame around it.
    const std::string frame = "xof 0303txt 0032\nFrame A { FrameTransformMatrix { ";
    const std::string identity = "1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0;; } ";
    const std::string mesh =
        "xof 0303txt 0032\nMesh M { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; 1; 3;0,1,2;; ";
    const std::string set = "xof 0303txt 0032\nAnimationSet S { Animation { { A } AnimationKey { ";
    const struct
    {
        // Names the case in a failure message.
        const char* what;
        std::string text;
        // A fragment the parser's error must contain; the full message can say more.
        const char* reason;
    } cases[] = {
        {"empty", "", "not a .x file"},
        {"short header", "xof 0303", "not a .x file"},
        {"binary", "xof 0303bin 0032\x01\x02", "binary or compressed"},
        {"compressed tzip", "xof 0303tzip0032....", "binary or compressed"},
        {"compressed bzip", "xof 0303bzip0032....", "binary or compressed"},
        {"unknown format", "xof 0303abc 0032 Frame {}", "unknown .x format"},
        {"unterminated frame", frame + identity, "ends inside"},
        {"short matrix", frame + "1.0, 2.0; } }", "a number expected"},
        {"letter in a number", frame + "1.0x, 0.0; } }", "a number expected"},
        {"infinite number", frame + "1e999," + identity, "no finite number"},
        {"vertex count past the end", "xof 0303txt 0032\nMesh M { 999999; 0.0;0.0;0.0;; }", "too short"},
        {"face index out of range",
         "xof 0303txt 0032\nMesh M { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; 1; 3;0,1,3;; }",
         "is not below 3"},
        {"two-corner face",
         "xof 0303txt 0032\nMesh M { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; 1; 2;0,1;; }",
         "polygon of 2 corners"},
        {"negative count", "xof 0303txt 0032\nMesh M { -3; }", "no unsigned"},
        {"mesh without faces",
         "xof 0303txt 0032\nMesh M { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; 0;; }",
         "no vertices or no faces"},
        {"normal faces differ", mesh + "MeshNormals { 1; 0.0;0.0;1.0;; 1; 4;0,0,0,0;; } }", "normal faces"},
        {"normal index out of range", mesh + "MeshNormals { 1; 0.0;0.0;1.0;; 1; 3;0,0,1;; } }",
         "not below 1"},
        {"texture coordinate count", mesh + "MeshTextureCoords { 2; 0.0;0.0;, 1.0;1.0;; } }",
         "texture coordinates"},
        {"material index out of range",
         mesh + "MeshMaterialList { 1; 1; 1;; Material { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; "
                "} } }",
         "face material 1"},
        {"fewer materials than announced",
         mesh + "MeshMaterialList { 2; 1; 0;; Material { 1.0;1.0;1.0;1.0;; 0.0; "
                "0.0;0.0;0.0;; 0.0;0.0;0.0;; } } }",
         "announces 2 materials"},
        {"more face materials than faces", mesh + "MeshMaterialList { 1; 2; 0, 0;; } }",
         "gives 2 face materials"},
        {"unknown material reference", mesh + "MeshMaterialList { 1; 1; 0;; { Nowhere } } }",
         "no material named"},
        {"weighted vertex out of range", mesh + "SkinWeights { \"B\"; 1; 7; 1.0; " + identity + "}",
         "weights vertex 7"},
        {"skin weights without a string", mesh + "SkinWeights { B; 1; 0; 1.0; " + identity + "}",
         "quoted string"},
        {"unknown key type", set + "7; 1; 0; 3; 1.0,1.0,1.0;;; } } }", "key type 7"},
        {"wrong value count", set + "0; 1; 0; 3; 1.0,0.0,0.0;;; } } }", "with 3 values"},
        {"animation without frame", "xof 0303txt 0032\nAnimationSet S { Animation { } }", "names no frame"},
        {"frames nested too deep",
         "xof 0303txt 0032\n" +
             []
             {
                 // Opens 100 frames and closes them all, which is deeper than the parser accepts.
                 std::string s;
                 for (int i = 0; i < 100; ++i)
                     s += "Frame {";
                 return s + std::string(100, '}');
             }(),
         "nested deeper"},
        {"unterminated string", mesh + "SkinWeights { \"B; 1; 0; 1.0; } }", "quoted string"},
        {"stray character", "xof 0303txt 0032\nFrame A { @ }", "an object expected"},
        {"unterminated template",
         "xof 0303txt 0032\ntemplate T { <00000000-0000-0000-0000-000000000000> [...]", "ends inside"},
        {"stray character in a template", "xof 0303txt 0032\ntemplate T { DWORD n; array DWORD a[n]; @ }",
         "unreadable text"},
        {"bracket outside a template", "xof 0303txt 0032\nFrame A { [...] }", "an object expected"},
        {"close without open", "xof 0303txt 0032\n}", "object type expected"},
    };
    // Each broken text must be refused with nothing left in the description, and with a reason
    // holding the case's fragment.
    for (const auto& c : cases)
        EXPECT_THAT(ParseError(c.text), HasSubstr(c.reason)) << c.what;
}

TEST(XFileTest, EveryTruncationOfAFigureEndsCleanly)
{
    ArticulatedFigureDescription small;
    // One motion set keeps the text short, since a parse runs for every third prefix.
    small.sets = {{"A", FigureMotion::Bump, 1.0f, false}};
    const std::string text = WriteXFile(MakeArticulatedFigure(small));
    int refused = 0;
    // Prefix lengths 0, 3, 6 and so on, each shorter than the whole. The bytes past each length
    // are still the rest of the valid text, so reading beyond the given size would find text that
    // parses.
    for (size_t size = 0; size < text.size(); size += 3)
    {
        XFileDescription out;
        std::string error;
        // A prefix may still read as a complete file. Only refusals are counted, and each must
        // carry a message.
        if (!XFileParser::Parse(text.data(), size, out, error))
        {
            ++refused;
            EXPECT_FALSE(error.empty());
        }
    }
    // There are about text.size() / 3 prefixes, so no more than about ten may be accepted; more
    // would mean cut files are being read as whole ones.
    EXPECT_GT(refused, int(text.size() / 3) - 10);
}
} // namespace
