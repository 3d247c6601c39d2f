// Inflating zlib-compressed arrays, short and long, as a 7.x read meets them: the "Normals" of
// every mesh of the object-heavy yardstick file (20 000 streams of 1 920 bytes, named by
// KESTROVA_OBJECTS_FBX, else bigfiles/objects.fbx beside the repository) or of the array-heavy
// one (500 streams of tens to hundreds of kilobytes, KESTROVA_BIG_FBX, else bigfiles/big.fbx).
// The streams are gathered once; a round inflates each into one reused buffer, either by
// BinaryArray::DecodeInto as a read does (libdeflate) or, for comparison, by zlib's inflate with
// one stream state reset per array. Reported per stream and as MB/s of decoded bytes.
#include "fileio/FieldArray.h"
#include "fileio/FieldFile.h"
#include "foundation/KitStatus.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

using namespace kit;

std::string YardstickPath(int file)
{
    const char* variable = file == 0 ? "KESTROVA_OBJECTS_FBX" : "KESTROVA_BIG_FBX";
    if (const char* path = std::getenv(variable))
        return path;
    return (std::filesystem::path(KESTROVA_SOURCE_DIR) /
            (file == 0 ? "../bigfiles/objects.fbx" : "../bigfiles/big.fbx"))
        .string();
}

// The compressed "Normals" arrays of every "Geometry" of the open file's "Objects".
std::vector<BinaryArray> CompressedNormals(FieldFile& file)
{
    std::vector<BinaryArray> arrays;
    if (!file.SelectField("Objects") || !file.EnterChildren())
        return arrays;
    while (file.SelectField("Geometry"))
    {
        if (file.EnterChildren())
        {
            while (file.SelectField("LayerElementNormal"))
            {
                BinaryArray array;
                if (file.EnterChildren())
                {
                    if (file.SelectField("Normals") &&
                        file.NextBinaryArray(FieldArrayKind::Double, &array) ==
                            ArrayStatus::Decoded &&
                        array.compressed)
                        arrays.push_back(array);
                    file.LeaveChildren();
                }
                file.ReleaseField();
            }
            file.LeaveChildren();
        }
        file.ReleaseField();
    }
    file.LeaveChildren();
    file.ReleaseField();
    return arrays;
}

// A whole stream into a buffer of exactly its decoded size, as DecodeInto asks of libdeflate.
bool ZlibInflate(z_stream& stream, const BinaryArray& array, void* destination)
{
    inflateReset(&stream);
    stream.next_in = const_cast<uint8_t*>(array.data);
    stream.avail_in = array.byteLength;
    stream.next_out = static_cast<Bytef*>(destination);
    stream.avail_out = uInt(array.DecodedBytes());
    return inflate(&stream, Z_FINISH) == Z_STREAM_END && stream.avail_in == 0 &&
           stream.avail_out == 0;
}

// Arguments: the file (0 object-heavy, 1 array-heavy) and the inflater (0 DecodeInto, 1 zlib).
void BM_InflateNormals(benchmark::State& state)
{
    const std::string path = YardstickPath(int(state.range(0)));
    KitStatus status;
    FieldFile file(&status, false);
    file.SetVersion7Mode(true);
    if (!file.OpenPath(path.c_str(), nullptr, false, true, nullptr))
    {
        state.SkipWithError(("cannot open " + path).c_str());
        return;
    }
    const std::vector<BinaryArray> arrays = CompressedNormals(file);
    if (arrays.empty())
    {
        state.SkipWithError("the file holds no compressed normals");
        return;
    }
    uint64_t largest = 0;
    uint64_t decodedPerRound = 0;
    for (const BinaryArray& array : arrays)
    {
        largest = std::max(largest, array.DecodedBytes());
        decodedPerRound += array.DecodedBytes();
    }
    std::vector<uint8_t> buffer(largest);
    const bool zlib = state.range(1) != 0;
    z_stream stream{};
    if (zlib && inflateInit(&stream) != Z_OK)
    {
        state.SkipWithError("zlib cannot be set up");
        return;
    }
    bool decoded = true;
    for (auto _ : state)
    {
        for (const BinaryArray& array : arrays)
            decoded &= zlib ? ZlibInflate(stream, array, buffer.data())
                            : array.DecodeInto(buffer.data()) == ArrayStatus::Decoded;
        benchmark::ClobberMemory();
    }
    if (zlib)
        inflateEnd(&stream);
    if (!decoded)
        state.SkipWithError("a stream does not inflate");
    const double streams = double(arrays.size()) * double(state.iterations());
    state.counters["streams"] = double(arrays.size());
    state.counters["per_stream"] =
        benchmark::Counter(streams, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["MB/s"] = benchmark::Counter(
        double(decodedPerRound) * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_InflateNormals)
    ->ArgNames({"file", "zlib"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace
