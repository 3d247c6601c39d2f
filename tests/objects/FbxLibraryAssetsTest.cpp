/*
 * Tests how an FbxLibrary treats assets: which objects it accepts, how it clones an asset together
 * with the objects it depends on, and how it imports objects from another container. Each test
 * runs on a library that SetUp makes inside the manager's user library. Material and texture probe
 * classes are registered by name, and the library's asset rules are expected to recognise them by
 * those names. Objects link through their root properties: a material takes its texture as a
 * source, and the library follows such links when cloning or importing.
 */
#include "ObjectManagerFixture.h"

#include "objects/FbxLibrary.h"

using namespace kit;

namespace
{

// A library with probe classes standing in for the material and texture classes of the
// geometry layer, which the asset rules find by name.
class LibraryAssetsTest : public ObjectManagerTest
{
protected:
    // Runs the base fixture's SetUp first so that a manager exists. The library and both probe
    // classes depend on it, and every test here needs all three.
    void SetUp() override
    {
        ObjectManagerTest::SetUp();
        library = FbxLibrary::MakeInContainer(manager->UserLibrary(), "Assets");
        materialClass = ClassNamed("FbxSurfaceMaterial", FbxObject::ClassId);
        textureClass = ClassNamed("FbxTexture", FbxObject::ClassId);
    }
    // A material with a texture source, both in the container.
    FbxObject* MaterialWithTexture(FbxObject* container)
    {
        // Both objects start in the given container. A caller that wants the texture reachable
        // only through the material has to drop it from the container afterwards.
        FbxObject* material = Make(materialClass, "mat", container);
        FbxObject* texture = Make(textureClass, "tex", container);
        // Links the texture as a source of the material's root property. This is the dependency
        // that cloning and importing follow.
        material->RootProperty().LinkSourceObject(texture, 0);
        return material;
    }

    // Set in SetUp. It lives in the manager's user library, so tearing down the manager also tears
    // down the library.
    FbxLibrary* library = nullptr;
    ClassRef materialClass;
    ClassRef textureClass;
};

} // namespace

TEST_F(LibraryAssetsTest, OnlyAssetKindsAreAssets)
{
    FbxObject* plain = Make(FbxObject::ClassId, "plain");
    FbxObject* material = Make(materialClass, "mat");
    // A plain object is not an asset kind and null is not an object, so the library rejects both
    // without changing its asset count.
    EXPECT_FALSE(library->AddAsset(plain));
    EXPECT_FALSE(library->AddAsset(nullptr));
    ASSERT_TRUE(library->AddAsset(material));
    // A sub-library is accepted, but the asset count below stays at 1, so sub-libraries are not
    // counted as assets.
    ASSERT_TRUE(library->AddSubLibrary(FbxLibrary::MakeInManager(manager, "sub")));
    EXPECT_EQ(library->AssetCount(), 1);
    EXPECT_EQ(library->AssetAt(0), material);
    // An index past the end or below zero yields null rather than failing.
    EXPECT_EQ(library->AssetAt(1), nullptr);
    EXPECT_EQ(library->AssetAt(-1), nullptr);
    EXPECT_TRUE(library->RemoveAsset(material));
    EXPECT_EQ(library->AssetCount(), 0);
}

TEST_F(LibraryAssetsTest, CloneAssetCopiesWhatItDependsOn)
{
    // The material, its texture and a user object that takes the material as a source all lie in
    // the library.
    FbxObject* material = MaterialWithTexture(library);
    FbxObject* user = Make(FbxObject::ClassId, "user", library);
    user->RootProperty().LinkSourceObject(material, 0);
    // Implementations stay behind.
    FbxObject* implementation = Make(ClassNamed("FbxImplementation", FbxObject::ClassId), "impl");
    // The implementation is a second source of the material, but it is made outside the library.
    material->RootProperty().LinkSourceObject(implementation, 0);

    FbxDocument* target = FbxDocument::MakeInManager(manager, "Target");
    // The clone goes into a separate target document, so the originals stay where they are.
    FbxObject* copy = library->CloneAssetInto(material, target);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, material);
    EXPECT_STREQ(copy->ReadName(), "mat");
    // Two members means the material copy and the texture copy only. The implementation is not
    // copied.
    EXPECT_EQ(target->MemberCount(), 2);
    // The copy keeps exactly one source link, the one to the texture copy; the link to the
    // implementation is not carried over.
    ASSERT_EQ(copy->RootProperty().SourceObjectCount(), 1);
    FbxObject* textureCopy = copy->RootProperty().SourceObjectAt(0);
    EXPECT_STREQ(textureCopy->ReadName(), "tex");
    EXPECT_NE(textureCopy, material->RootProperty().SourceObjectAt(0));
    EXPECT_TRUE(target->HoldsMember(textureCopy));
    // Links that point at the original, such as the user's, are not redirected to the copy.
    EXPECT_FALSE(user->RootProperty().HasSourceObject(copy));
    // A null asset gives null and adds nothing to the target.
    EXPECT_EQ(library->CloneAssetInto(nullptr, target), nullptr);
}

TEST_F(LibraryAssetsTest, ImportMovesObjectsWithTheirDependencies)
{
    FbxDocument* container = FbxDocument::MakeInManager(manager, "Incoming");
    // Importing from an empty container still reports success.
    EXPECT_TRUE(library->ImportAssets(container));
    FbxObject* collection = Make(FbxCollection::ClassId, "group", container);
    // A collection is not moved by an import, so it stays in the container and the call still
    // succeeds.
    EXPECT_TRUE(library->ImportAssets(container));
    EXPECT_TRUE(container->HoldsMember(collection));

    FbxObject* material = MaterialWithTexture(container);
    FbxObject* texture = material->RootProperty().SourceObjectAt(0);
    // After this the texture is no longer a member of the container and can only be reached
    // through the material's source link.
    container->DropMember(texture); // reached only through the material
    EXPECT_TRUE(library->ImportAssets(container));
    EXPECT_TRUE(library->HoldsMember(material));
    EXPECT_TRUE(library->HoldsMember(texture));
    EXPECT_FALSE(container->HoldsMember(material));
    EXPECT_TRUE(container->HoldsMember(collection));
    // Material and texture both arrive and both count as assets. The collection stays behind in
    // the container.
    EXPECT_EQ(library->AssetCount(), 2);
}

TEST_F(LibraryAssetsTest, ImportFromTheLibrarysOwnContainerLeavesTheLibraryOut)
{
    FbxDocument* container = FbxDocument::MakeInManager(manager, "Outer");
    FbxLibrary* inner = FbxLibrary::MakeInContainer(container, "Inner");
    // The material and the library both lie in the same outer container, so the library is one of
    // the objects an import from that container could move.
    FbxObject* material = Make(materialClass, "mat", container);
    // The library itself is importable from its container, but not into itself.
    EXPECT_FALSE(inner->ImportAssets(container));
    // The call reports failure, yet the material has still moved. The library is skipped and stays
    // where it was, as the next two checks show.
    EXPECT_TRUE(inner->HoldsMember(material));
    EXPECT_FALSE(inner->HoldsMember(inner));
    EXPECT_TRUE(container->HoldsMember(inner));
}
