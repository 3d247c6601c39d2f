// After a file is read: the objects of a document nested in another were written as
// "<document>::<name>"; each gets its own name back, so that it keeps the name it had when
// written. The outermost document's own objects keep their names.
#pragma once

namespace kit
{

class FbxDocument;

// Every document below the given one (at any depth) is handled before the document that holds
// it, so a nested document's full name is still whole when its objects use it as their prefix.
// A file decides how deep documents nest and may link them in a loop: each is handled once.
// Nothing happens for null.
void StripSubDocumentPrefixes(FbxDocument* document);

} // namespace kit
