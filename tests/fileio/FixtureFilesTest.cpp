// Every FBX file of the shared fixtures parses level by level to the end, with every array
// decoded, except the one cut short on purpose.
#include "FixtureTable.h"
#include "ScopeFixture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kit;
using namespace kit_test;


// Walks every fixture listed in EXPECTED.tsv, so one failing file shows up under its own name
// through the trace set below.
TEST(FixtureFiles, EveryLevelParsesAndEveryArrayDecodes)
{
    std::vector<FixtureFile> fixtures = FixtureFiles();
    // FixtureFiles skips the header line of the table; a missing table gives zero entries, and the
    // test stops here instead of passing with nothing checked.
    ASSERT_EQ(fixtures.size(), 30u);
    int arrays = 0;
    for (const FixtureFile& fixture : fixtures)
    {
        SCOPED_TRACE(fixture.name);
        std::string bytes = ReadWholeFile(FixturePath(fixture.name));
        // The binary flag comes from the table's encoding column being exactly "binary"; every
        // other value goes to the text parser.
        auto levels = fixture.binary ? ParsedLevels::Binary(bytes) : ParsedLevels::Ascii(bytes);
        ASSERT_TRUE(levels->Top().Parse());
        int records = 0;
        bool arraysDecode = true;
        // WalkLevels reports whether the walk reached the end; the one fixture whose reader column
        // is not "ok" must stop early, as checked after the walk.
        bool walked = WalkLevels(levels->Top(), [&](FieldScope& scope, FieldRecord& record) {
            ++records;
            FieldValues values = scope.ValuesOf(record);
            for (int i = 0; i < values.Count(); ++i)
            {
                char type = values.TypeAt(i);
                // Only array letters and 'a' are decoded; scalar values are skipped.
                if (!IsArrayLetter(type) && type != 'a')
                    continue;
                // 'd' and 'a' decode as double, 'f' as float, 'l' as int64, 'i' as int, and any
                // other array letter as unsigned char.
                FieldArrayKind kind = type == 'd' || type == 'a' ? FieldArrayKind::Double
                                      : type == 'f'             ? FieldArrayKind::Float
                                      : type == 'l'             ? FieldArrayKind::Int64
                                      : type == 'i'             ? FieldArrayKind::Int
                                                                : FieldArrayKind::UChar;
                int32_t count;
                const void* elements;
                ArrayStatus status = values.ArrayAt(i, kind, &count, &elements);
                // An empty array counts as decoded; one failing array anywhere clears the flag for
                // the whole file.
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
