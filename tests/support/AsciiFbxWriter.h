// Test-only writer of ASCII FBX text, the companion of BinaryFbxWriter:
//
//   AsciiFbxWriter file("7.5.0");                  // "; FBX 7.5.0 project file"
//   file.Begin("Objects");
//   file.Begin("Model").Int(42).String("Model::Cube").End();
//   file.Begin("Vertices").Array(std::vector<double>{0, 1, 2}).End();  // *3 { a: 0,1,2 }
//   file.End();
//   std::string text = file.Text();
//
// Each record is written as "Name: value, value" on a line of its own, indented by tabs, with
// its children in a "{ ... }" block. Texts are quoted with "&quot;", "&lf;" and "&cr;" escapes,
// raw bytes written as quoted Base64, arrays as "*N" with a block holding one "a:" record.
// Token and Line write text as it is, for files that break the rules.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace kit_test
{

class AsciiFbxWriter
{
public:
    // The first line: "; <product> <version> project file".
    explicit AsciiFbxWriter(const std::string& version = "7.4.0",
                            const std::string& product = "FBX");

    AsciiFbxWriter& Begin(const std::string& name);
    AsciiFbxWriter& End();

    AsciiFbxWriter& Int(int64_t value);
    AsciiFbxWriter& Double(double value);
    AsciiFbxWriter& String(const std::string& text);

    // The binary writer's names for the same values, so that one function can write a scene
    // through either writer. ASCII has one integer form, "className::name" for a name with its
    // class, and no compressed arrays.
    AsciiFbxWriter& Long(int64_t value) { return Int(value); }
    AsciiFbxWriter& String(const std::string& name, const std::string& className)
    {
        return String(className + "::" + name);
    }
    AsciiFbxWriter& IntArray(const std::vector<int32_t>& values, bool = false)
    {
        return Array(values);
    }
    AsciiFbxWriter& LongArray(const std::vector<int64_t>& values, bool = false)
    {
        return Array(values);
    }
    AsciiFbxWriter& FloatArray(const std::vector<float>& values, bool = false)
    {
        return Array(values);
    }
    AsciiFbxWriter& DoubleArray(const std::vector<double>& values, bool = false)
    {
        return Array(values);
    }
    // "FBXHeaderExtension" with "FBXHeaderVersion" and "FBXVersion", as the binary writer's.
    AsciiFbxWriter& HeaderExtension(int32_t fbxVersion, int32_t headerVersion = 1003);
    AsciiFbxWriter& Raw(const std::string& bytes);
    AsciiFbxWriter& Token(const std::string& text);
    template <class T> AsciiFbxWriter& Array(const std::vector<T>& values)
    {
        std::ostringstream elements;
        elements.precision(17);
        for (size_t i = 0; i < values.size(); ++i)
            elements << (i ? "," : "") << +values[i];
        return ArrayOfTokens(values.size(), elements.str());
    }
    // "*count" with a block whose "a:" record holds the given text.
    AsciiFbxWriter& ArrayOfTokens(size_t count, const std::string& elements);
    // A line of text at the current indentation.
    AsciiFbxWriter& Line(const std::string& text);

    std::string Text() const { return text_; }

private:
    struct OpenRecord
    {
        size_t values;
        bool sealed;
        std::string arrayElements;
        bool hasArray;
    };

    void AddValue(const std::string& text);
    void Seal(OpenRecord& record);
    std::string Indent() const { return std::string(open_.size(), '\t'); }

    std::string text_;
    std::vector<OpenRecord> open_;
};

} // namespace kit_test
