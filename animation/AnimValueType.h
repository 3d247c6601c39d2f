// The kind of value a channel of a legacy channel tree animates ("Lcl Translation", "Color",
// "Visibility" ...): its component count, value size, component names, and its text form. Every
// type belongs to one of five families (Number, Vector, Vector4, Matrix, Time) that fix its
// layout and text; the 47 built-in types live for the whole process and are named by their
// position in AnimValueTypeTable. Values are passed as untyped buffers of ValueSize bytes:
// doubles (1, 3, 4 or 16) or, for "Time", one TimeValue. Texts are written and read by the "C"
// rules whatever the process locale.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kit
{

class AnimCurveChannelNode;

class AnimValueType
{
public:
    enum class Family
    {
        None, // a type made at run time: its text and default operations answer false
        Number,
        Vector,
        Vector4,
        Matrix,
        Time,
    };

    // Positions in the built-in table that other code names.
    static constexpr int kMatrix = 0;
    static constexpr int kAction = 3;
    static constexpr int kTimeWarp = 15;
    static constexpr int kColor = 20;
    static constexpr int kTranslation = 25;
    static constexpr int kRotation = 26;
    static constexpr int kScaling = 27;
    static constexpr int kLclTranslation = 28;
    static constexpr int kLclRotation = 29;
    static constexpr int kLclScaling = 30;
    static constexpr int kNumber = 35;
    static constexpr int kVector = 38;
    static constexpr int kLclQuaternion = 40;
    static constexpr int kVector4 = 42;
    static constexpr int kTime = 45;
    static constexpr int kBuiltInCount = 47;

    // A built-in type.
    constexpr AnimValueType(const char* name, Family family, const char* const* componentNames,
                            int componentNameCount)
        : name_(name), family_(family), componentNames_(componentNames),
          componentNameCount_(componentNameCount)
    {
    }
    // A type of the None family, its own base, registered when asked. It must outlive every use
    // of the registry.
    AnimValueType(const char* name, bool registerIt);

    const char* Name() const { return name_; }
    Family FamilyOf() const { return family_; }
    // 1, 3, 4 or 16; 0 for "Time" and the None family.
    int ComponentCount() const;
    // 8, 24, 32 or 128; 0 for the None family.
    int ValueSize() const;
    // The base of the family (itself for the five bases and for None types).
    const AnimValueType* BaseType() const;

    // The family's default value (zeros); false for None.
    bool SetDefault(void* value) const;
    // Numbers and times always read (true); vectors want "{a,b,c}" with exactly the family's
    // count of numbers and answer false otherwise, the components read so far stay written.
    bool FromText(const char* text, void* value) const;
    // Numbers with two decimals, vectors in braces; cut to length - 1 characters and
    // terminated; nothing is written for length 0. False for None.
    bool ToText(char* buffer, size_t length, const void* value) const;
    // The component's name ("?" past the listed ones), or null for types without names.
    const char* ComponentName(int index) const;

    // The layer type a node of this type combines its layers by: 2 for rotations, 3 for
    // scalings, else 1 (layers add).
    int32_t DefaultLayerType() const;

    // Adds the type to the registry; the type already registered under the name, or null.
    const AnimValueType* RegisterSelf() const;

    // A node for this type: a root of layer type 2 (rotations), 3 (scalings) or 1, with one
    // child per component ("X", "Y", "Z", then " ") when it has several. Null when memory runs
    // out.
    AnimCurveChannelNode* CreateChannelNode(const char* name) const;

    // "Bool", "Action", "Integer", "Enum", "Camera Index" and "Visibility".
    static bool IsDiscrete(const AnimValueType* type);
    // The type of one curve's value: "Time" for "Time", else "Number".
    static const AnimValueType* CurveValueType(const AnimValueType* type);
    // Every component within the tolerance; the bytes compared for "Time" and None types.
    static bool ValuesEqual(const AnimValueType* type, const void* a, const void* b,
                            double tolerance);

private:
    const char* name_;
    Family family_;
    const char* const* componentNames_;
    int componentNameCount_;
};

// The built-in type at a position 0 .. 46; null outside.
const AnimValueType* AnimValueTypeTable(int position);

} // namespace kit
