#include "objects/ConnectionHolder.h"

namespace kit
{

namespace
{
bool gTearDownSwitch = false;
} // namespace

void SetObjectTearDownSwitch(bool on)
{
    gTearDownSwitch = on;
}

bool ObjectTearDownSwitch()
{
    return gTearDownSwitch;
}

ConnectionHolder* ConnectionHolder::Make(PropertyStore* page, int32_t id)
{
    return KitNew<ConnectionHolder>(page, id);
}

void ConnectionHolder::Retain(ConnectionHolder* holder)
{
    if (holder)
        ++holder->references_;
}

void ConnectionHolder::Release(ConnectionHolder* holder)
{
    if (!holder || --holder->references_ > 0)
        return;
    if (gTearDownSwitch)
        holder->end_.DropLinks();
    KitDelete(holder);
}

} // namespace kit
