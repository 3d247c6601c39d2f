// Stores that let an object's bulk content leave memory and come back. ObjectContent is what a
// store needs of an object (the object layer implements it); the store never owns the objects
// it is given. NullObjectStore accepts every write and stores nothing.
#pragma once

namespace kit
{

class CallerStream;

class ObjectContent
{
public:
    // Whether the content is in memory, so that it can be written out.
    virtual bool HasContent() const = 0;
    // Each false when the content could not be written or read.
    virtual bool WriteContent(CallerStream& stream) = 0;
    virtual bool ReadContent(CallerStream& stream) = 0;

protected:
    ~ObjectContent() = default;
};

class ObjectContentStore
{
public:
    virtual ~ObjectContentStore() = default;
    // Forgets everything stored; false when the store cannot take content afterwards.
    virtual bool Reset() = 0;
    virtual bool Write(ObjectContent* object) = 0;
    // Gives the object the content of its last successful write.
    virtual bool Read(ObjectContent* object) = 0;
    // Per-object flag queries that answer from the flag given.
    virtual bool FlagQuery(ObjectContent*, bool flag) { return flag; }
    virtual bool SecondFlagQuery(ObjectContent* object, bool flag) = 0;
};

class NullObjectStore : public ObjectContentStore
{
public:
    bool Reset() override { return true; }
    bool Write(ObjectContent*) override { return true; }
    bool Read(ObjectContent*) override { return false; }
    bool SecondFlagQuery(ObjectContent*, bool) override { return false; }
};

} // namespace kit
