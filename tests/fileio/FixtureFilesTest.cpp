// Every FBX file of the shared fixtures parses level by level to the end, with every array
// decoded, except the one cut short on purpose.
#include "ScopeFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

using namespace kit;
using namespace kit_test;

namespace
{
struct Fixture
{
    std::string name;
    bool binary;
    bool readable;
};

std::vector<Fixture> Fixtures()
{
    std::vector<Fixture> fixtures;
    std::ifstream table(std::string(KESTROVA_FIXTURES) + "/EXPECTED.tsv");
    std::string line;
    std::getline(table, line);
    while (std::getline(table, line))
    {
        std::istringstream fields(line);
        std::string name, version, encoding, bytes, reader;
        fields >> name >> version >> encoding >> bytes >> reader;
        fixtures.push_back({name, encoding == "binary", reader == "ok"});
    }
    return fixtures;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}
} // namespace

TEST(FixtureFiles, EveryLevelParsesAndEveryArrayDecodes)
{
    std::vector<Fixture> fixtures = Fixtures();
    ASSERT_EQ(fixtures.size(), 30u);
    int arrays = 0;
    for (const Fixture& fixture : fixtures)
    {
        SCOPED_TRACE(fixture.name);
        std::string bytes = ReadFile(std::string(KESTROVA_FIXTURES) + "/" + fixture.name);
        auto levels = fixture.binary ? ParsedLevels::Binary(bytes) : ParsedLevels::Ascii(bytes);
        ASSERT_TRUE(levels->Top().Parse());
        int records = 0;
        bool arraysDecode = true;
        bool walked = WalkLevels(levels->Top(), [&](FieldScope& scope, FieldRecord& record) {
            ++records;
            FieldValues values = scope.ValuesOf(record);
            for (int i = 0; i < values.Count(); ++i)
            {
                char type = values.TypeAt(i);
                if (!IsArrayLetter(type) && type != 'a')
                    continue;
                FieldArrayKind kind = type == 'd' || type == 'a' ? FieldArrayKind::Double
                                      : type == 'f'             ? FieldArrayKind::Float
                                      : type == 'l'             ? FieldArrayKind::Int64
                                      : type == 'i'             ? FieldArrayKind::Int
                                                                : FieldArrayKind::UChar;
                int32_t count;
                const void* elements;
                ArrayStatus status = values.ArrayAt(i, kind, &count, &elements);
                arraysDecode &= status == ArrayStatus::Decoded || status == ArrayStatus::Empty;
                ++arrays;
            }
        });
        EXPECT_EQ(walked, fixture.readable);
        EXPECT_TRUE(arraysDecode);
        EXPECT_GT(records, 50);
    }
    EXPECT_GT(arrays, 500);
}
