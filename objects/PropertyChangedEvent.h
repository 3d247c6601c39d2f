// The event an object sends on its own emitter after one of its property values was set.
#pragma once

#include "objects/KitEvent.h"
#include "objects/PropertyRef.h"

namespace kit
{

class PropertyChangedEvent : public TypedEvent<PropertyChangedEvent>
{
public:
    static constexpr const char* kTypeName = "FbxObjectPropertyChanged";
    explicit PropertyChangedEvent(const PropertyRef& property) : property_(property) {}
    const PropertyRef& Property() const { return property_; }

private:
    PropertyRef property_;
};

} // namespace kit
