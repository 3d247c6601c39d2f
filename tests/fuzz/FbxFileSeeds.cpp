// Writes the seeds of the FbxFile fuzz target into the folder given: small files of the
// fixture writers that together use every record form the file layer reads (both record
// widths and byte orders, every value letter, raw and compressed arrays, several sections,
// an encrypted file with a password, and ASCII text, comments after values included).

#include "../fileio/FieldFileFixture.h"
#include "support/AsciiFbxWriter.h"
#include "support/NamedFiles.h"

#include <string>

using namespace kit_test;

namespace
{

void Objects(BinaryFbxWriter& file)
{
    file.Begin("Objects");
    file.Begin("Model").Long(42).String("Cube", "Model").String("Mesh");
    file.Begin("Properties70");
    file.Begin("P").String("Lcl Translation").String("Lcl Translation").String("").String("A");
    file.Double(1).Double(2).Double(3).End();
    file.End();
    file.Begin("Vertices").DoubleArray({0, 1, 2, 3, 4, 5}, true).End();
    file.Begin("PolygonVertexIndex").IntArray({0, 1, -3}).End();
    file.Begin("Normals").FloatArray({0, 0, 1}, true).End();
    file.Begin("Edges").LongArray({1, 2}).End();
    file.Begin("Visibility").ByteArray('b', {1, 0}).ByteArray('c', {7}, true).End();
    file.Begin("Flags").Char('Y').Bool(true).Short(-2).Int(7).Float(0.5f).Raw("raw").End();
    file.End();
    file.End();
}

std::string Binary(uint32_t version, bool bigEndian)
{
    BinaryFbxWriter file({.version = version, .bigEndian = bigEndian});
    file.HeaderExtension(int32_t(version)).Identity(kFileId, kCreationTime);
    Objects(file);
    file.NewSection();
    file.Identity(kFileId, "2021-08-01 20:03:09:000");
    file.Begin("Takes").Begin("Take").String("Take 001").End().End();
    return file.Finish();
}

std::string Ascii(const std::string& version)
{
    AsciiFbxWriter file(version);
    file.Begin("FBXHeaderExtension").Begin("FBXVersion").Int(7400).End().End();
    file.Begin("Objects");
    file.Begin("Model").Int(42).String("Model::Cube").String("Mesh");
    file.Begin("Vertices").Array(std::vector<double>{0, 1, 2}).End();
    file.Begin("Content").Raw("embedded bytes").End();
    file.End();
    file.End();
    return file.Text();
}

} // namespace

int main(int argc, char** argv)
{
    return WriteNamedFiles(argc, argv, {
        {"binary-7400.fbx", Binary(7400, false)},
        {"binary-7500-big-endian.fbx", Binary(7500, true)},
        {"protected-7400.fbx", LockedFile("s3cret!", Objects)},
        {"ascii-7400.fbx", Ascii("7.4.0")},
        {"ascii-6100.fbx", Ascii("6.1.0")},
        {"ascii-comments-6100.fbx", "; FBX 6.1.0 project file\n"
                                    "Objects: { ; {\n"
                                    "\tModel: \"Model::a;b\", \"Mesh\" { ; }\n"
                                    "\t\tVertices: 0,1, ; {\n\t\t2,3 ; } }\n"
                                    "\t}\n"
                                    "}\n"},
    });
}
