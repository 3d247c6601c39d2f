// A binary 7400 file of many null models, the shape of a game level's locators or a crowd of
// empty group nodes: each "Model" of type "Null" has its "Null" node attribute, the few
// properties a modelling tool writes for it (its translation among them) and a parent, eight
// children to a node under the root. What its import costs per node says how small and cheap a
// node is, with nothing else in the file to hide it.
//
// Written once by the test-only fixture writer into ../bigfiles/ (or the folder
// KESTROVA_BIGFILES names); KESTROVA_NULLS_FBX names another file instead.
#pragma once

#include "support/BinaryFbxWriter.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace bench_files
{

namespace detail
{

using kit_test::BinaryFbxWriter;

// A "P" record of a Properties70 block, its values written by the caller before End.
inline BinaryFbxWriter& BeginProperty(BinaryFbxWriter& w, const char* name, const char* type,
                                      const char* label, const char* flags)
{
    return w.Begin("P").String(name).String(type).String(label).String(flags);
}

inline void WriteDefinitions(BinaryFbxWriter& w, int count)
{
    w.Begin("Definitions");
    w.Begin("Version").Int(100).End();
    w.Begin("Count").Int(2 * count + 1).End();
    w.Begin("ObjectType").String("GlobalSettings");
    w.Begin("Count").Int(1).End();
    w.End();
    w.Begin("ObjectType").String("NodeAttribute");
    w.Begin("Count").Int(count).End();
    w.Begin("PropertyTemplate").String("FbxNull");
    w.Begin("Properties70");
    BeginProperty(w, "Color", "ColorRGB", "Color", "").Double(0.8).Double(0.8).Double(0.8).End();
    BeginProperty(w, "Size", "double", "Number", "").Double(100).End();
    BeginProperty(w, "Look", "enum", "", "").Int(1).End();
    w.End();
    w.End();
    w.End();
    w.Begin("ObjectType").String("Model");
    w.Begin("Count").Int(count).End();
    w.Begin("PropertyTemplate").String("FbxNode");
    w.Begin("Properties70");
    BeginProperty(w, "RotationActive", "bool", "", "").Int(0).End();
    BeginProperty(w, "InheritType", "enum", "", "").Int(0).End();
    BeginProperty(w, "ScalingMax", "Vector3D", "Vector", "").Double(0).Double(0).Double(0).End();
    BeginProperty(w, "DefaultAttributeIndex", "int", "Integer", "").Int(-1).End();
    BeginProperty(w, "Lcl Translation", "Lcl Translation", "", "A")
        .Double(0)
        .Double(0)
        .Double(0)
        .End();
    BeginProperty(w, "Lcl Rotation", "Lcl Rotation", "", "A").Double(0).Double(0).Double(0).End();
    BeginProperty(w, "Lcl Scaling", "Lcl Scaling", "", "A").Double(1).Double(1).Double(1).End();
    BeginProperty(w, "Visibility", "Visibility", "", "A").Double(1).End();
    w.End();
    w.End();
    w.End();
    w.End();
}

inline void WriteNull(BinaryFbxWriter& w, int i, int64_t attributeId, int64_t modelId)
{
    w.Begin("NodeAttribute").Long(attributeId).String("", "NodeAttribute").String("Null");
    w.Begin("TypeFlags").String("Null").End();
    w.End();

    w.Begin("Model").Long(modelId).String("Null" + std::to_string(i), "Model").String("Null");
    w.Begin("Version").Int(232).End();
    w.Begin("Properties70");
    BeginProperty(w, "RotationActive", "bool", "", "").Int(1).End();
    BeginProperty(w, "InheritType", "enum", "", "").Int(1).End();
    BeginProperty(w, "ScalingMax", "Vector3D", "Vector", "").Double(0).Double(0).Double(0).End();
    BeginProperty(w, "DefaultAttributeIndex", "int", "Integer", "").Int(0).End();
    BeginProperty(w, "Lcl Translation", "Lcl Translation", "", "A")
        .Double(i % 97)
        .Double(i % 13)
        .Double(-(i % 31))
        .End();
    w.End();
    w.Begin("Shading").Char('Y').End();
    w.Begin("Culling").String("CullingOff").End();
    w.End();
}

} // namespace detail

// The file of `count` null models, written when missing; its path.
inline std::string NullModelsFile(int count)
{
    if (const char* path = std::getenv("KESTROVA_NULLS_FBX"))
        return path;
    const char* folder = std::getenv("KESTROVA_BIGFILES");
    const std::filesystem::path directory =
        folder ? std::filesystem::path(folder)
               : std::filesystem::path(KESTROVA_SOURCE_DIR) / "../bigfiles";
    const std::filesystem::path path = directory / ("nulls_" + std::to_string(count) + ".fbx");
    if (std::filesystem::exists(path))
        return path.string();
    std::filesystem::create_directories(directory);

    detail::BinaryFbxWriter w;
    w.HeaderExtension(7400);
    w.Identity(std::string(16, '\x2a'), "2026-12-16 00:00:00:000");
    w.Begin("GlobalSettings");
    w.Begin("Version").Int(1000).End();
    w.End();
    detail::WriteDefinitions(w, count);
    // Ids: the attribute of model i is 2i + 1000, the model 2i + 1001.
    auto attributeId = [](int i) { return 2 * int64_t(i) + 1000; };
    auto modelId = [](int i) { return 2 * int64_t(i) + 1001; };
    w.Begin("Objects");
    for (int i = 0; i < count; ++i)
        detail::WriteNull(w, i, attributeId(i), modelId(i));
    w.End();
    // Eight nodes under the root, eight children under each node after them: about seven deep
    // for a million.
    w.Begin("Connections");
    for (int i = 0; i < count; ++i)
    {
        w.Begin("C").String("OO").Long(attributeId(i)).Long(modelId(i)).End();
        w.Begin("C").String("OO").Long(modelId(i)).Long(i < 8 ? 0 : modelId(i / 8 - 1)).End();
    }
    w.End();

    // Written beside its final name first, so an interrupted run leaves no half file behind.
    const std::filesystem::path partial = path.string() + ".partial";
    {
        std::ofstream out(partial, std::ios::binary);
        out << w.Finish();
    }
    std::filesystem::rename(partial, path);
    return path.string();
}

} // namespace bench_files
