// The formats every registry starts with. The reader ids follow this order (FBX is 0), so it
// must not change; only FBX leads to a reader of the kit, the other formats are known by name.
#include "fileio/FbxIOSettings.h"
#include "fileio/FbxReaderFactory.h"
#include "fileio/FormatRegistry.h"

namespace kit
{

namespace
{

struct FormatName
{
    const char* extensions[2];
    const char* descriptions[2];
};

// The reader formats after FBX, in id order (ids 1 to 14).
constexpr FormatName kOtherReaderFormats[] = {
    {{"dxf", nullptr}, {"DXF (*.dxf)", nullptr}},
    {{"obj", nullptr}, {"OBJ (*.obj)", nullptr}},
    {{"3ds", nullptr}, {"3DS (*.3ds)", nullptr}},
    {{"dae", nullptr}, {"Collada DAE (*.dae)", nullptr}},
    {{"abc", nullptr}, {"Alembic ABC (*.abc)", nullptr}},
    {{"bvh", nullptr}, {"Biovision BVH (*.bvh)", nullptr}},
    {{"htr", nullptr}, {"Motion Analysis HTR (*.htr)", nullptr}},
    {{"trc", nullptr}, {"Motion Analysis TRC (*.trc)", nullptr}},
    {{"asf", nullptr}, {"Acclaim ASF (*.asf)", nullptr}},
    {{"amc", nullptr}, {"Acclaim AMC (*.amc)", nullptr}},
    {{"c3d", nullptr}, {"C3D (*.c3d)", nullptr}},
    {{"aoa", nullptr}, {"Adaptive Optics AOA (*.aoa)", nullptr}},
    {{"mcd", nullptr}, {"Superfluo MCD (*.mcd)", nullptr}},
    {{"zip", nullptr}, {"(*.zip)", nullptr}},
};
constexpr int kOtherFormatCount = int(std::size(kOtherReaderFormats));

// The writer formats: FBX first (the native writer), then the same formats as the readers.
constexpr FormatName kFbxWriterFormat = {{"fbx", nullptr}, {"FBX (*.fbx)", nullptr}};
const uint8_t kNativeFlag = 1;

const void* NameItem(const FormatName& name, int item, int index, const uint8_t* nativeFlag)
{
    switch (item)
    {
    case 0:
        return name.extensions;
    case 1:
        return name.descriptions;
    case FormatRegistry::kNativeFlagItem:
        return index == 0 ? nativeFlag : nullptr;
    default:
        return nullptr;
    }
}

template <int N> const void* OtherFormatInfo(int item, int index)
{
    return NameItem(kOtherReaderFormats[N], item, index, nullptr);
}

const void* FbxWriterFormatInfo(int item, int index)
{
    return NameItem(kFbxWriterFormat, item, index, &kNativeFlag);
}

template <int... N>
constexpr std::array<FormatInfoFn, sizeof...(N)> OtherInfos(std::integer_sequence<int, N...>)
{
    return {&OtherFormatInfo<N>...};
}
constexpr auto kOtherInfos = OtherInfos(std::make_integer_sequence<int, kOtherFormatCount>());

} // namespace

void FormatRegistry::RegisterBuiltInFormats()
{
    registeringBuiltIns_ = true;
    int firstId = -1;
    int count = 0;
    AddReaderFormat(&FbxReaderFactory, &FbxReaderFormatInfo, firstId, count,
                    &FbxIOSettings::DefineFbxImportOptions, false);
    readers_.SetNativeId(firstId);
    for (FormatInfoFn info : kOtherInfos)
        AddReaderFormat(nullptr, info, firstId, count, nullptr, false);

    AddWriterFormat(&FbxWriterFormatInfo, firstId, count, nullptr, false);
    writers_.SetNativeId(firstId);
    for (FormatInfoFn info : kOtherInfos)
        AddWriterFormat(info, firstId, count, nullptr, false);
    registeringBuiltIns_ = false;
}

const void* FbxReaderFormatInfo(int item, int index)
{
    static constexpr FormatName kFbxReaderFormat = {{"fbx", nullptr}, {"FBX (*.fbx)", nullptr}};
    return NameItem(kFbxReaderFormat, item, index, &kNativeFlag);
}

} // namespace kit
