#pragma once
// The engine's small value vectors: float 2-, 3- and 4-vectors and the integer 2-vector.
// Equality is exact per component (so -0 equals 0 and NaN never equals), as the engine
// compares attribute values against their defaults.

namespace Urho3D
{

struct Vector2
{
    float x_ = 0.0f, y_ = 0.0f;

    Vector2() = default;
    Vector2(float x, float y) : x_(x), y_(y) {}
    bool operator==(const Vector2& rhs) const { return x_ == rhs.x_ && y_ == rhs.y_; }
};

struct Vector3
{
    float x_ = 0.0f, y_ = 0.0f, z_ = 0.0f;

    Vector3() = default;
    Vector3(float x, float y, float z) : x_(x), y_(y), z_(z) {}
    bool operator==(const Vector3& rhs) const
    {
        return x_ == rhs.x_ && y_ == rhs.y_ && z_ == rhs.z_;
    }
};

struct Vector4
{
    float x_ = 0.0f, y_ = 0.0f, z_ = 0.0f, w_ = 0.0f;

    Vector4() = default;
    Vector4(float x, float y, float z, float w) : x_(x), y_(y), z_(z), w_(w) {}
    bool operator==(const Vector4& rhs) const
    {
        return x_ == rhs.x_ && y_ == rhs.y_ && z_ == rhs.z_ && w_ == rhs.w_;
    }
};

struct IntVector2
{
    int x_ = 0, y_ = 0;

    IntVector2() = default;
    IntVector2(int x, int y) : x_(x), y_(y) {}
    bool operator==(const IntVector2& rhs) const { return x_ == rhs.x_ && y_ == rhs.y_; }
};

} // namespace Urho3D
