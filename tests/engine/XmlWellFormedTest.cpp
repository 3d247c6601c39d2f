// Names may hold any byte a file gives them; whatever the engine writes must still be XML that a
// strict reader (libxml2, no recovery) takes, with every name that XML can carry read back.
#include "EngineFixture.h"

#include "engine/Resource.h"
#include "engine/SafeText.h"
#include "engine/StaticModel.h"
#include "engine/XMLFile.h"

#include "support/StrictXml.h"

#include <pugixml.hpp>

#include <memory>
#include <vector>

using namespace Urho3D;
using kit_test::CollectElements;
using kit_test::PropertyOf;
using kit_test::ReadStrictXml;
using kit_test::StrictDocument;

namespace
{

const std::string kFFFD = "\xEF\xBF\xBD";

// Names holding every control byte, every byte from 0x80 on alone (none of them is UTF-8 by
// itself), cut and overlong sequences, surrogates, U+FFFE, and characters XML carries. A reader
// gives each back as XmlSafeText makes it: TAB, LF and CR as they are, what XML cannot carry as
// U+FFFD.
std::vector<std::string> HostileNames()
{
    std::vector<std::string> names;
    for (int byte = 1; byte < 0x20; ++byte)
        names.push_back("n" + std::string(1, char(byte)) + "x");
    for (int byte = 0x7F; byte < 0x100; ++byte)
        names.push_back("n" + std::string(1, char(byte)) + "x");
    for (const char* sequence :
         {"\xC3", "\xE4\xB8", "\xF0\x9F\x98", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80",
          "\xF4\x90\x80\x80", "\xEF\xBF\xBE", "\xEF\xBF\xBF", "\xC2\x85", "\xC3\xA9",
          "\xE4\xB8\x80", "\xF0\x9F\x98\x80", "&<>\"'"})
        names.push_back(std::string("n") + sequence + "x");
    return names;
}

} // namespace

using XmlWellFormedTest = EngineFixture;

TEST_F(XmlWellFormedTest, AttributesAndTextAreAlwaysWellFormed)
{
    const std::vector<std::string> names = HostileNames();
    SharedPtr<XMLFile> xml(new XMLFile(context_));
    XMLElement root = xml->CreateRoot("names");
    for (const std::string& name : names)
    {
        XMLElement element = root.CreateChild("name");
        element.SetAttribute("value", name);
        pugi::xml_node(xml->GetDocument()->first_child())
            .last_child()
            .append_child(pugi::node_pcdata)
            .set_value(name.c_str());
    }
    const std::string text = xml->ToString();
    const StrictDocument document = ReadStrictXml(text);
    ASSERT_TRUE(document) << text;
    std::vector<xmlNode*> elements;
    CollectElements(xmlDocGetRootElement(document.get()), "name", elements);
    ASSERT_EQ(elements.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
    {
        EXPECT_EQ(PropertyOf(elements[i], "value"), XmlSafeText(names[i])) << i;
        xmlChar* content = xmlNodeGetContent(elements[i]);
        EXPECT_EQ(reinterpret_cast<const char*>(content), XmlSafeText(names[i])) << i;
        xmlFree(content);
    }
    // The engine's own reader gives the same values back.
    SharedPtr<XMLFile> reread(new XMLFile(context_));
    ASSERT_TRUE(reread->FromString(text));
    std::size_t i = 0;
    for (XMLElement element = reread->GetRoot().GetChild("name"); element;
         element = element.GetNext("name"), ++i)
        EXPECT_EQ(element.GetAttribute("value"), XmlSafeText(names[i])) << i;
    EXPECT_EQ(i, names.size());
}

TEST_F(XmlWellFormedTest, SceneOfHostileNamesReadsBack)
{
    const std::vector<std::string> names = HostileNames();
    SharedPtr<Scene> scene(new Scene(context_));
    for (const std::string& name : names)
    {
        Node* node = scene->CreateChild(name);
        SharedPtr<Resource> model(new Resource(context_));
        model->SetName(name + ".mdl");
        SharedPtr<Resource> material(new Resource(context_));
        material->SetName(name + ".xml");
        auto* staticModel = node->CreateComponent<StaticModel>();
        staticModel->SetModel(model, 1);
        staticModel->SetMaterial(0, material);
    }
    VectorBuffer buffer;
    ASSERT_TRUE(scene->SaveXML(buffer, "\t"));
    const std::string text = Text(buffer);
    const StrictDocument document = ReadStrictXml(text);
    ASSERT_TRUE(document) << text;

    std::vector<xmlNode*> attributes;
    CollectElements(xmlDocGetRootElement(document.get()), "attribute", attributes);
    std::vector<std::string> nodeNames;
    std::vector<std::string> models;
    std::vector<std::string> materials;
    for (xmlNode* attribute : attributes)
    {
        const std::string which = PropertyOf(attribute, "name");
        if (which == "Name")
            nodeNames.push_back(PropertyOf(attribute, "value"));
        else if (which == "Model")
            models.push_back(PropertyOf(attribute, "value"));
        else if (which == "Material")
            materials.push_back(PropertyOf(attribute, "value"));
    }
    // The scene's own name comes first.
    ASSERT_EQ(nodeNames.size(), names.size() + 1);
    ASSERT_EQ(models.size(), names.size());
    ASSERT_EQ(materials.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
    {
        EXPECT_EQ(nodeNames[i + 1], XmlSafeText(names[i])) << i;
        EXPECT_EQ(models[i], "Model;" + XmlSafeText(names[i]) + ".mdl") << i;
        EXPECT_EQ(materials[i], "Material;" + XmlSafeText(names[i]) + ".xml") << i;
    }
}
