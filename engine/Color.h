#pragma once
// RGBA colour in floats; alpha defaults to 1. Exact component equality.

namespace Urho3D
{

struct Color
{
    float r_ = 1.0f, g_ = 1.0f, b_ = 1.0f, a_ = 1.0f;

    Color() = default;
    Color(float r, float g, float b, float a = 1.0f) : r_(r), g_(g), b_(b), a_(a) {}
    bool operator==(const Color& rhs) const
    {
        return r_ == rhs.r_ && g_ == rhs.g_ && b_ == rhs.b_ && a_ == rhs.a_;
    }

    static const Color WHITE;
    static const Color BLACK;
};

inline const Color Color::WHITE{1.0f, 1.0f, 1.0f, 1.0f};
inline const Color Color::BLACK{0.0f, 0.0f, 0.0f, 1.0f};

} // namespace Urho3D
