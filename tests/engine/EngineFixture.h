#pragma once
// A context with the scene and drawing types registered, as the converter sets it up.

#include "engine/Context.h"
#include "engine/GraphicsLibrary.h"
#include "engine/Scene.h"
#include "engine/VectorBuffer.h"

#include <gtest/gtest.h>

#include <string>

class EngineFixture : public ::testing::Test
{
protected:
    EngineFixture()
    {
        Urho3D::RegisterSceneLibrary(context_);
        Urho3D::RegisterGraphicsLibrary(context_);
    }

    static std::string Text(const Urho3D::VectorBuffer& buffer)
    {
        return std::string(buffer.GetBuffer().begin(), buffer.GetBuffer().end());
    }

    Urho3D::SharedPtr<Urho3D::Context> context_{new Urho3D::Context()};
};
