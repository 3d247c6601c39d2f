// What a filtered view of a connection end asks of its filter: whether the other end of a link
// belongs in the view. A view keeps the filter it is given through Share and gives it back with
// Release; the base versions do no counting, so such a filter must outlive the views using it.
#pragma once

#include "objects/ConnectionEnd.h"

#include <cstdint>

namespace kit
{

class ConnectionFilter
{
public:
    virtual ~ConnectionFilter() = default;

    // The filter a view keeps; a counting filter takes a reference here.
    virtual ConnectionFilter* Share() { return this; }
    virtual void Release() {}
    virtual int KindId() const { return 0; }
    virtual bool Accepts(const ConnectionEnd* end) const
    {
        (void)end;
        return false;
    }
    virtual bool AcceptsLink(const ConnectionEnd* end, int32_t linkType) const
    {
        (void)linkType;
        return Accepts(end);
    }
    // Views of an end are found again by this equality.
    virtual bool SameAs(const ConnectionFilter* other) const
    {
        (void)other;
        return false;
    }
    // Appends the links of the list that AcceptsLink takes, in order; false when into cannot
    // grow. A view of a scene's root is filled from every link of the scene: a filter that can
    // test them without a call each overrides it, giving the same links.
    virtual bool CopyTaken(const ConnectionLinkList& from, ConnectionLinkList& into) const
    {
        return from.ForEach([this, &into](const ConnectionLink& link)
                            { return !AcceptsLink(link.end, link.type) || into.Append(link); });
    }
};

} // namespace kit
