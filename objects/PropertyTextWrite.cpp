#include "objects/PropertyTextWrite.h"

#include "foundation/KitString.h"
#include "objects/PropertyEntry.h"
#include "objects/PropertyStore.h"
#include "objects/ValueBox.h"

namespace kit
{

namespace
{

// Null or a box holding a text.
bool HoldsTextOrNothing(const ValueBox* box)
{
    return !box || (box->Code() == TypeCode::String && box->Value());
}

const KitString& TextOf(const ValueBox& box)
{
    return *static_cast<const KitString*>(box.Value());
}

// The store's compare-first write of a text, for a property whose own and inherited values are
// texts where present: equal to the inherited text, the own value goes (false when there was
// none); otherwise the own value, made empty first where missing, takes the text.
bool StoreText(PropertyStore& page, int32_t id, std::string_view text)
{
    PropertyEntry* own = page.OwnEntry(id);
    ValueBox* box = own ? own->value : nullptr;
    const ValueBox* inherited = page.InstancedPage() ? page.InstancedPage()->ValueOf(id) : nullptr;
    if ((!box && !inherited) || !HoldsTextOrNothing(box) || !HoldsTextOrNothing(inherited))
    {
        const KitString copy(text.data(), text.size());
        return PropertyHandle(&page, id).WriteValue(&copy, TypeCode::String, true);
    }
    if (inherited && std::string_view(TextOf(*inherited).ConstChars()) == text)
    {
        if (!box)
            return false;
        page.LocalizeValue(id, 1);
        return true;
    }
    if (!box)
    {
        const bool made = !own;
        if (made && !(own = page.MakeLocalEntry(id, 0)))
            return false;
        if (!own->MakeValue(nullptr, TypeCode::String))
        {
            if (made)
                page.MakeLocalEntry(id, 1);
            return false;
        }
        page.NoteOutsideParts(*own);
        box = own->value;
    }
    *static_cast<KitString*>(box->Value()) = KitString(text.data(), text.size());
    return true;
}

} // namespace

bool WritePropertyText(const PropertyRef& property, std::string_view text)
{
    if (!property.Exists() || !property.NotifyBeforeSet())
        return false;
    if (!StoreText(*property.Page(), property.Id(), text))
        return false;
    return property.NotifyValueSet();
}

} // namespace kit
