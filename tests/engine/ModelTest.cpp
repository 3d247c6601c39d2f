/*
 * Checks vertex element layout, Geometry draw-range checks and the exact bytes Model::Save writes.
 * Bytes builds each expected file without the engine's serializer: raw bytes, 32-bit words low
 * byte first, and floats by bit pattern. MakeVertices gives a shadowed vertex buffer of a given
 * element mask, and MakeIndices gives a 32-bit index buffer. Saved returns the bytes Save wrote,
 * and most tests compare them whole or slice out one part at a computed offset.
 */
#include "engine/Model.h"
#include "engine/Context.h"
#include "engine/VectorBuffer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

using namespace Urho3D;

namespace
{

// Builds the expected file bytes independently of the engine's serializer.
struct Bytes
{
    std::vector<unsigned char> data;

    Bytes& Raw(const void* bytes, std::size_t size)
    {
        const auto* p = static_cast<const unsigned char*>(bytes);
        data.insert(data.end(), p, p + size);
        return *this;
    }
    Bytes& U32(std::uint32_t v)
    {
        // Low byte first, so the expected bytes are little-endian whatever the host order.
        for (int i = 0; i < 4; ++i)
            data.push_back(static_cast<unsigned char>(v >> (8 * i)));
        return *this;
    }
    Bytes& F32(float f)
    {
        std::uint32_t v;
        // memcpy copies the float's bits unchanged, so signs of zero and NaN bits survive into the
        // expected bytes.
        std::memcpy(&v, &f, 4);
        return U32(v);
    }
};

class ModelTest : public ::testing::Test
{
protected:
    SharedPtr<Context> context_{new Context()};

    SharedPtr<VertexBuffer> MakeVertices(unsigned count, unsigned mask)
    {
        SharedPtr<VertexBuffer> buffer(new VertexBuffer(context_));
        // Shadowing is set before SetSize, so the buffer holds a copy of the data given to SetData
        // that Save can write out.
        buffer->SetShadowed(true);
        buffer->SetSize(count, mask);
        return buffer;
    }

    SharedPtr<IndexBuffer> MakeIndices(const std::vector<std::uint32_t>& indices)
    {
        SharedPtr<IndexBuffer> buffer(new IndexBuffer(context_));
        // true selects 32-bit indices, which shows up as the index size 4 in the saved header.
        buffer->SetSize(static_cast<unsigned>(indices.size()), true);
        // An empty list leaves the buffer at zero size and skips SetData.
        if (!indices.empty())
            buffer->SetData(indices.data());
        return buffer;
    }

    std::vector<unsigned char> Saved(const Model& model)
    {
        VectorBuffer out;
        EXPECT_TRUE(model.Save(out));
        return out.GetBuffer();
    }
};

TEST_F(ModelTest, ElementLayoutFollowsLegacyMaskOrder)
{
    struct Case
    {
        unsigned mask;
        unsigned vertexSize;
        std::vector<unsigned> descriptors;
        std::vector<unsigned> offsets;
    };
    // Offsets are running sums of element sizes and vertexSize is the total. For 0x0B, offsets 0,
    // 12 and 24 with size 32 leave 8 bytes for the last element. In the last case the mask bits
    // are listed out of order, yet the elements come out in a fixed order.
    const Case cases[] = {
        {0x01, 12, {0x003}, {0}},
        {0x0B, 32, {0x003, 0x103, 0x402}, {0, 12, 24}},
        {0x1B, 40, {0x003, 0x103, 0x402, 0x10402}, {0, 12, 24, 32}},
        {0x8B, 48, {0x003, 0x103, 0x402, 0x304}, {0, 12, 24, 32}},
        {0x9B, 56, {0x003, 0x103, 0x402, 0x10402, 0x304}, {0, 12, 24, 32, 40}},
        {0x2000 | 0x200 | 0x100 | 0x40 | 0x20 | 0x4,
         52,
         {0x506, 0x403, 0x10403, 0x604, 0x705, 0x800},
         {0, 4, 16, 28, 44, 48}},
    };
    for (const Case& c : cases)
    {
        SharedPtr<VertexBuffer> buffer = MakeVertices(3, c.mask);
        // Failures print the mask in hex, so the case can be identified.
        EXPECT_EQ(buffer->GetVertexSize(), c.vertexSize) << std::hex << c.mask;
        std::vector<unsigned> descriptors;
        std::vector<unsigned> offsets;
        for (const VertexElement& element : buffer->GetElements())
        {
            descriptors.push_back(element.Descriptor());
            offsets.push_back(element.offset_);
        }
        EXPECT_EQ(descriptors, c.descriptors) << std::hex << c.mask;
        EXPECT_EQ(offsets, c.offsets) << std::hex << c.mask;
    }
}

TEST_F(ModelTest, TwoGeometriesSaveByteForByte)
{
    // Four vertices of position, normal and uv (mask 0x0B); two triangles; one geometry each.
    std::vector<float> vertices;
    for (int v = 0; v < 4; ++v)
    {
        const float f = static_cast<float>(v);
        // Eight floats per vertex match the 32-byte vertex size of mask 0x0B.
        const float vertex[8] = {f, f + 0.5f, -f, 0.0f, 1.0f, 0.0f, f * 0.25f, 1.0f - f * 0.25f};
        vertices.insert(vertices.end(), vertex, vertex + 8);
    }
    const std::vector<std::uint32_t> indices = {0, 1, 2, 2, 1, 3};

    SharedPtr<VertexBuffer> vb = MakeVertices(4, 0x0B);
    ASSERT_TRUE(vb->SetData(vertices.data()));
    SharedPtr<IndexBuffer> ib = MakeIndices(indices);

    SharedPtr<Model> model(new Model(context_));
    ASSERT_TRUE(model->SetVertexBuffers({vb}, {}, {}));
    ASSERT_TRUE(model->SetIndexBuffers({ib}));
    model->SetBoundingBox(BoundingBox(Vector3(0.0f, 0.5f, -3.0f), Vector3(3.0f, 3.5f, 0.0f)));
    model->SetNumGeometries(2);
    for (unsigned i = 0; i < 2; ++i)
    {
        SharedPtr<Geometry> geometry(new Geometry(context_));
        geometry->SetNumVertexBuffers(1);
        ASSERT_TRUE(geometry->SetVertexBuffer(0, vb));
        geometry->SetIndexBuffer(ib);
        ASSERT_TRUE(geometry->SetDrawRange(TRIANGLE_LIST, i * 3, 3, true));
        ASSERT_TRUE(model->SetNumGeometryLodLevels(i, 1));
        ASSERT_TRUE(model->SetGeometry(i, 0, geometry));
    }

    Bytes expected;
    // Magic, one vertex buffer, 4 vertices, 3 elements and their descriptors, then morph range
    // start 0 and count 0.
    expected.Raw("UMD2", 4).U32(1).U32(4).U32(3).U32(0x003).U32(0x103).U32(0x402).U32(0).U32(0);
    expected.Raw(vertices.data(), vertices.size() * 4);
    // One index buffer of 6 indices, 4 bytes each, followed by the raw indices.
    expected.U32(1).U32(6).U32(4).Raw(indices.data(), indices.size() * 4);
    expected.U32(2);
    for (unsigned i = 0; i < 2; ++i)
        expected.U32(0).U32(1).F32(0.0f).U32(0).U32(0).U32(0).U32(i * 3).U32(3);
    expected.U32(0).U32(0);
    // Bounding box minimum, then maximum, as given to SetBoundingBox.
    expected.F32(0.0f).F32(0.5f).F32(-3.0f).F32(3.0f).F32(3.5f).F32(0.0f);
    for (int i = 0; i < 6; ++i)
        expected.F32(0.0f); // the two geometry centres

    EXPECT_EQ(Saved(*model), expected.data);
}

TEST_F(ModelTest, DrawRangeBeyondIndicesIsRefusedAndSavedEmpty)
{
    SharedPtr<VertexBuffer> vb = MakeVertices(3, 0x01);
    SharedPtr<IndexBuffer> ib = MakeIndices({0, 1, 2, 0, 2, 1});
    SharedPtr<Geometry> geometry(new Geometry(context_));
    geometry->SetNumVertexBuffers(1);
    geometry->SetVertexBuffer(0, vb);

    // A draw range cannot be checked before an index buffer is set, so it is refused.
    EXPECT_FALSE(geometry->SetDrawRange(TRIANGLE_LIST, 0, 3)) << "no index buffer yet";
    geometry->SetIndexBuffer(ib);
    const struct
    {
        unsigned start, count;
        bool accepted;
    } ranges[] = {{3, 4, false}, {7, 0, false}, {UINT_MAX, 3, false}, {1, UINT_MAX, false},
                  {6, 0, true},  {0, 0, true},  {3, 3, true}};
    for (const auto& r : ranges)
    {
        // A fresh geometry per case means a refusal shows as the untouched 0/0 start and count.
        SharedPtr<Geometry> fresh(new Geometry(context_));
        fresh->SetIndexBuffer(ib);
        EXPECT_EQ(fresh->SetDrawRange(TRIANGLE_LIST, r.start, r.count), r.accepted)
            << r.start << "+" << r.count;
        EXPECT_EQ(fresh->GetIndexStart(), r.accepted ? r.start : 0u);
        EXPECT_EQ(fresh->GetIndexCount(), r.accepted ? r.count : 0u);
    }

    // A refused range leaves an earlier one in place; the used vertex range follows indices.
    ASSERT_TRUE(geometry->SetDrawRange(TRIANGLE_LIST, 3, 3));
    // Indices 0, 2, 1 at positions 3 to 5 use vertices 0 to 2, so the vertex range becomes start
    // 0, count 3.
    EXPECT_EQ(geometry->GetVertexStart(), 0u);
    EXPECT_EQ(geometry->GetVertexCount(), 3u);
    // The refused range leaves the accepted one in place.
    EXPECT_FALSE(geometry->SetDrawRange(TRIANGLE_LIST, 4, 3));
    EXPECT_EQ(geometry->GetIndexStart(), 3u);

    // The converter's failed call saves as a 0/0 range.
    SharedPtr<Geometry> failed(new Geometry(context_));
    failed->SetNumVertexBuffers(1);
    failed->SetVertexBuffer(0, vb);
    failed->SetIndexBuffer(ib);
    EXPECT_FALSE(failed->SetDrawRange(TRIANGLE_LIST, 3, 6));
    SharedPtr<Model> model(new Model(context_));
    model->SetVertexBuffers({vb}, {}, {});
    model->SetIndexBuffers({ib});
    model->SetNumGeometries(1);
    model->SetGeometry(0, 0, failed);
    const std::vector<unsigned char> bytes = Saved(*model);
    // "UMD2", VB header (5 u32 + descriptor), 36 vertex bytes, IB header, 24 index bytes,
    // geometry count, bone mapping count, LOD count, then the LOD entry.
    const std::size_t lod = 4 + 4 + 4 * 5 + 36 + 4 + 8 + 24 + 4 + 4 + 4;
    Bytes entry;
    // A distance of 0 and five zero words, so index start and count are both 0.
    entry.F32(0.0f).U32(0).U32(0).U32(0).U32(0).U32(0);
    ASSERT_GE(bytes.size(), lod + 24);
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + lod, bytes.begin() + lod + 24),
              entry.data);
}

TEST_F(ModelTest, GivenVertexRangeIsCheckedOnlyWhenAsked)
{
    SharedPtr<VertexBuffer> vb = MakeVertices(3, 0x01);
    SharedPtr<IndexBuffer> ib = MakeIndices({0, 1, 2, 0, 2, 1});
    const struct
    {
        unsigned indexStart, indexCount, vertexStart, vertexCount;
        bool check, accepted;
    } ranges[] = {{3, 3, 1, 2, true, true},   {3, 4, 0, 3, true, false},
                  {0, 3, 1, 3, true, false},  {0, 3, UINT_MAX, 2, true, false},
                  {3, 9, 2, 7, false, true},  {UINT_MAX, 3, 0, 0, false, true}};
    for (const auto& r : ranges)
    {
        SharedPtr<Geometry> geometry(new Geometry(context_));
        geometry->SetNumVertexBuffers(1);
        geometry->SetVertexBuffer(0, vb);
        geometry->SetIndexBuffer(ib);
        EXPECT_EQ(geometry->SetDrawRange(TRIANGLE_LIST, r.indexStart, r.indexCount, r.vertexStart,
                                         r.vertexCount, r.check),
                  r.accepted)
            << r.indexStart << "+" << r.indexCount << ", " << r.vertexStart << "+" << r.vertexCount;
        EXPECT_EQ(geometry->GetIndexStart(), r.accepted ? r.indexStart : 0u);
        EXPECT_EQ(geometry->GetIndexCount(), r.accepted ? r.indexCount : 0u);
        EXPECT_EQ(geometry->GetVertexStart(), r.accepted ? r.vertexStart : 0u);
        EXPECT_EQ(geometry->GetVertexCount(), r.accepted ? r.vertexCount : 0u);
    }

    // Without buffers only the unchecked range is taken.
    SharedPtr<Geometry> bare(new Geometry(context_));
    // Checking needs buffers, so even an empty range is refused; unchecked, any values are taken.
    EXPECT_FALSE(bare->SetDrawRange(TRIANGLE_LIST, 0, 0, 0, 0, true));
    EXPECT_TRUE(bare->SetDrawRange(TRIANGLE_LIST, 0, 6, 0, 0, false));
    EXPECT_EQ(bare->GetIndexCount(), 6u);
}

TEST_F(ModelTest, EmptyMeshKeepsItsInvertedBoxAndWritesNoBufferBytes)
{
    SharedPtr<VertexBuffer> vb = MakeVertices(0, 0x0B);
    SharedPtr<IndexBuffer> ib = MakeIndices({});
    SharedPtr<Model> model(new Model(context_));
    model->SetVertexBuffers({vb}, {}, {});
    model->SetIndexBuffers({ib});
    // The box is kept inverted, minimum above maximum, and saved as is; the expected bytes are
    // written out literally.
    model->SetBoundingBox(BoundingBox(3.4028235e38f, -3.4028235e38f));

    Bytes expected;
    // Zero vertices, yet the element count and descriptors are still written, with no vertex bytes
    // after them.
    expected.Raw("UMD2", 4).U32(1).U32(0).U32(3).U32(0x003).U32(0x103).U32(0x402).U32(0).U32(0);
    // An index buffer with 0 indices of size 4 and no index bytes. Then come a geometry count of 0
    // and two zero words.
    expected.U32(1).U32(0).U32(4).U32(0).U32(0).U32(0);
    const unsigned char box[] = {0xFF, 0xFF, 0x7F, 0x7F, 0xFF, 0xFF, 0x7F, 0x7F,
                                 0xFF, 0xFF, 0x7F, 0x7F, 0xFF, 0xFF, 0x7F, 0xFF,
                                 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF};
    expected.Raw(box, sizeof box);
    EXPECT_EQ(Saved(*model), expected.data);
}

TEST_F(ModelTest, UnsetLodSlotSavesAsEmptyRange)
{
    SharedPtr<Model> model(new Model(context_));
    model->SetNumGeometries(1);
    ASSERT_TRUE(model->SetNumGeometryLodLevels(0, 2));
    Bytes expected;
    // No buffers and one geometry, with no bone mappings and two LOD levels.
    expected.Raw("UMD2", 4).U32(0).U32(0).U32(1).U32(0).U32(2);
    for (int level = 0; level < 2; ++level)
        expected.F32(0.0f).U32(0).U32(0).U32(0).U32(0).U32(0);
    expected.U32(0).U32(0);
    // Six floats for the default box and three for the one geometry's centre.
    for (int i = 0; i < 6 + 3; ++i)
        expected.F32(0.0f); // default box, one centre
    EXPECT_EQ(Saved(*model), expected.data);
}

TEST_F(ModelTest, SettersRefuseBadArguments)
{
    SharedPtr<Model> model(new Model(context_));
    SharedPtr<VertexBuffer> vb = MakeVertices(1, 0x01);
    // Morph range start 7 for the one buffer; the missing count list is padded with 0.
    ASSERT_TRUE(model->SetVertexBuffers({vb}, {7}, {}));
    // The whole list is refused because of the null entry, and the earlier single buffer stays.
    EXPECT_FALSE(model->SetVertexBuffers({vb, nullptr}, {}, {}));
    EXPECT_EQ(model->GetVertexBuffers().size(), 1u) << "a refused list changes nothing";
    EXPECT_FALSE(model->SetIndexBuffers({nullptr}));

    model->SetNumGeometries(2);
    // A new geometry slot starts with one LOD level.
    EXPECT_EQ(model->GetNumGeometryLodLevels(1), 1u);
    // Zero levels and indexes past the geometry or level count are all refused.
    EXPECT_FALSE(model->SetNumGeometryLodLevels(0, 0));
    EXPECT_FALSE(model->SetNumGeometryLodLevels(2, 1));
    EXPECT_FALSE(model->SetGeometry(2, 0, nullptr));
    EXPECT_FALSE(model->SetGeometry(0, 1, nullptr));

    // Morph range start 7 for the buffer, count padded with 0.
    model->SetNumGeometries(0);
    const std::vector<unsigned char> bytes = Saved(*model);
    Bytes head;
    head.Raw("UMD2", 4).U32(1).U32(1).U32(1).U32(0x003).U32(7).U32(0);
    ASSERT_GE(bytes.size(), head.data.size());
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + head.data.size()),
              head.data);
}

} // namespace
