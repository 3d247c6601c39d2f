/*
 * Tests DocumentMedia::GatherMediaAsVideos over a document holding three kinds of media users:
 * file textures, nodes whose light attribute has a FileName, and binding tables with URL
 * properties. After gathering, each user that names a file should have an FbxVideo as a source of
 * the relevant property, and that video is also counted among the document root's sources. The
 * fixture makes the document after MaterialTest::SetUp so that the manager exists. VideoOf and
 * VideoCount read the results back through class filters.
 */
#include "MaterialFixture.h"

#include "geometry/DocumentMedia.h"
#include "objects/DataTypeRegistry.h"
#include "objects/FbxDocument.h"
#include "objects/ObjectFilter.h"
#include "scene/FbxNode.h"
#include "scene/FbxNodeAttribute.h"

using namespace kit;

namespace
{

// Stands in for the light class, which lives in another layer.
class TestLight : public ObjectClass<TestLight, FbxNodeAttribute>
{
public:
    // The light test relies on this attribute kind to make the node's attribute count as a light.
    NodeAttributeKind AttributeKind() const override { return kLightAttribute; }
    TestLight(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}
};

class DocumentMediaTest : public MaterialTest
{
protected:
    void SetUp() override
    {
        MaterialTest::SetUp();
        document = FbxDocument::MakeInManager(manager, "document");
    }

    // Returns the first FbxVideo among the property's sources, or null if there is none.
    FbxVideo* VideoOf(const PropertyRef& property)
    {
        return static_cast<FbxVideo*>(
            property.SourceObjectOfAt(ObjectFilter::ForClass(FbxVideo::ClassId), 0));
    }

    // Counts the videos connected to the document root. This count is what shows whether a
    // gathering added anything.
    int VideoCount()
    {
        return document->RootProperty().SourceObjectCountOf(
            ObjectFilter::ForClass(FbxVideo::ClassId));
    }

    FbxDocument* document = nullptr;
};

} // namespace

// Gathering gives the named texture a video that takes its name and both file names, and the
// texture's media name becomes "wood". The texture with only a media name gets a video named by
// it. The empty texture gets none. The linked texture keeps its own video. The count of 3 is
// wood's new video, stone's new video, and own.
TEST_F(DocumentMediaTest, FileTexturesGetAVideoWithTheirNames)
{
    FbxFileTexture* named = FbxFileTexture::MakeInContainer(document, "wood");
    named->StoreFileName("C:\\maps\\wood.png");
    named->StoreRelativeFileName("maps\\wood.png");
    FbxFileTexture* media = FbxFileTexture::MakeInContainer(document, "stone");
    media->StoreMediaName("Video::stone");
    FbxFileTexture* empty = FbxFileTexture::MakeInContainer(document, "empty");
    FbxFileTexture* linked = FbxFileTexture::MakeInContainer(document, "linked");
    linked->StoreFileName("linked.png");
    FbxVideo* own = FbxVideo::MakeInContainer(document, "own");
    linked->RootProperty().LinkSourceObject(own, 0);

    DocumentMedia::GatherMediaAsVideos(*document);

    FbxVideo* video = VideoOf(named->RootProperty());
    ASSERT_NE(video, nullptr);
    EXPECT_STREQ(video->ReadName(), "wood");
    EXPECT_EQ(video->FileName(), "C:\\maps\\wood.png");
    EXPECT_STREQ(video->RelativeFileName(), "maps\\wood.png");
    EXPECT_STREQ(named->MediaName(), "wood");
    EXPECT_TRUE(document->RootProperty().HasSourceObject(video));

    ASSERT_NE(VideoOf(media->RootProperty()), nullptr);
    EXPECT_STREQ(VideoOf(media->RootProperty())->ReadName(), "Video::stone");
    EXPECT_EQ(VideoOf(empty->RootProperty()), nullptr);
    EXPECT_EQ(VideoOf(linked->RootProperty()), own);
    EXPECT_EQ(VideoCount(), 3);

    // A second gathering finds every texture provided for.
    DocumentMedia::GatherMediaAsVideos(*document);
    EXPECT_EQ(VideoCount(), 3);
}

TEST_F(DocumentMediaTest, LightsOfNodesGetAVideoOnTheNode)
{
    // Registering the class here is what lets TestLight::MakeInManager build the light.
    static const ClassTableRow row = ClassRow<TestLight>("TestLight", nullptr, nullptr, nullptr);
    ClassRegistry::RegisterTable({&row, 1}, nullptr);
    const DataTypeRef& text = DataTypeRegistry::FindByName("KString");
    FbxNode* lit = FbxNode::MakeInContainer(document, "lit");
    FbxNode* dark = FbxNode::MakeInContainer(document, "dark");
    for (FbxNode* node : {lit, dark})
    {
        TestLight* light = TestLight::MakeInManager(manager, "light");
        ASSERT_TRUE(node->ConnectNodeAttribute(light));
        // Each light gets a FileName string property, and only the lit node's is given a value.
        PropertyRef fileName = PropertyRef::CreateOnObject(light, text, "FileName", "", false);
        if (node == lit)
            fileName.AssignAsString("C:/gobos/window.tga");
    }

    DocumentMedia::GatherMediaAsVideos(*document);

    FbxVideo* video = VideoOf(lit->RootProperty());
    ASSERT_NE(video, nullptr);
    // The video takes the path's last part as its name, and the path itself as its file name.
    EXPECT_STREQ(video->ReadName(), "window.tga");
    EXPECT_EQ(video->FileName(), "C:/gobos/window.tga");
    EXPECT_EQ(VideoOf(dark->RootProperty()), nullptr);
    EXPECT_EQ(VideoCount(), 1);
}

// A table that has both URLs gets one video, on the absolute property, named after the table, and
// its relative URL is left as it was. A table with only a relative URL gets a video on that
// property. Two videos in all.
TEST_F(DocumentMediaTest, BindingTablesGetOneVideo)
{
    const DataTypeRef& text = DataTypeRegistry::FindByName("KString");
    // The binding table is made by class name through the manager and placed in the document.
    FbxObject* table = manager->CreateObject(ClassNamed("FbxBindingTable"), "shader", document);
    PropertyRef absolute = PropertyRef::CreateOnObject(table, text, "DescAbsoluteURL", "", false);
    PropertyRef relative = PropertyRef::CreateOnObject(table, text, "DescRelativeURL", "", false);
    absolute.AssignAsString("/fx/shader.xml");
    relative.AssignAsString("fx/shader.xml");
    FbxObject* relativeOnly =
        manager->CreateObject(ClassNamed("FbxBindingTable"), "other", document);
    PropertyRef otherRelative =
        PropertyRef::CreateOnObject(relativeOnly, text, "DescRelativeURL", "", false);
    otherRelative.AssignAsString("other.xml");

    DocumentMedia::GatherMediaAsVideos(*document);

    FbxVideo* video = VideoOf(absolute);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(VideoOf(relative), nullptr);
    EXPECT_STREQ(video->ReadName(), "shader");
    EXPECT_EQ(video->FileName(), "/fx/shader.xml");
    EXPECT_EQ(relative.ValueAsString(), "fx/shader.xml");
    ASSERT_NE(VideoOf(otherRelative), nullptr);
    EXPECT_STREQ(VideoOf(otherRelative)->RelativeFileName(), "other.xml");
    EXPECT_EQ(VideoCount(), 2);
}
