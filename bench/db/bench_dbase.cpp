// The SAE bridge's search on a folder of dBase tables: the line and tax queries of a sale over
// 100,000 lines (FA0TY3, with its 1,000 articles INVE03), the first time (the tables read into the
// copy) and repeated (the copy kept), next to shapelib alone reading the same records field by field.

#include "Db.h"
#include "DbfFixture.h"
#include "SaeQueries.h"
#include "TempFolder.h"

#include <benchmark/benchmark.h>
#include <shapefil.h>

#include <memory>
#include <string>

namespace {

constexpr int kLines = 100000;
constexpr int kArticles = 1000;
constexpr int kLinesPerSale = 10;

const std::string& Folder() {
    static std::unique_ptr<TempFolder> folder;
    if (!folder) {
        folder = std::make_unique<TempFolder>();
        SaeData data;
        for (int i = 0; i < kArticles; ++i)
            data.articles.push_back(
                {"ART" + std::to_string(i), "Artículo de prueba número " + std::to_string(i), "pz"});
        for (int s = 0; s < kLines / kLinesPerSale; ++s) {
            data.sales.push_back({std::to_string(s + 1), "F", "20120815", "20120914", 100, 0, 0, 16});
            for (int l = 0; l < kLinesPerSale; ++l)
                data.lines.push_back({std::to_string(s + 1), "F",
                                      "ART" + std::to_string((s * 7 + l) % kArticles), double(l + 1), 12.5, 0,
                                      0, 16});
        }
        WriteSaeTables(folder->Path(), data);
    }
    return folder->Path();
}

std::string Bound(std::string query, const std::string& key) {
    for (const auto& [name, value] :
         {std::pair<std::string, std::string>{"$IDVENTA$", key}, {"$IDDOC$", "F"}})
        for (size_t at; (at = query.find(name)) != std::string::npos;)
            query.replace(at, name.size(), value);
    return query;
}

// The sale search's reading of lines and taxes; the number of rows read.
int Search(TSession& session, const std::string& key) {
    static const SaeQueries queries = GenerateSaeQueries(3);
    int rows = 0;
    for (const std::string* text : {&queries.Detalle, &queries.Imp}) {
        TQuery q(session);
        q.SetDatabaseName(Folder() + "/");
        q.SQL.SetText(Bound(*text, key));
        q.Open();
        rows += q.RecordCount();
    }
    return rows;
}

void BM_SearchFirst(benchmark::State& state) {
    Folder();
    for (auto _ : state) {
        TSession session; // nothing kept from an earlier search
        if (Search(session, "4321") != 2 * kLinesPerSale)
            state.SkipWithError("wrong rows");
    }
}

void BM_SearchRepeated(benchmark::State& state) {
    Folder();
    TSession session;
    Search(session, "1");
    int key = 0;
    for (auto _ : state) {
        if (Search(session, std::to_string(key++ % 10000 + 1)) != 2 * kLinesPerSale)
            state.SkipWithError("wrong rows");
    }
}

// shapelib reading every record of the tables the search reads, each field by its type.
void BM_ShapelibRead(benchmark::State& state) {
    Folder();
    for (auto _ : state) {
        size_t bytes = 0;
        double sum = 0;
        for (const char* file : {"FA0TY3.DBF", "INVE03.DBF"}) {
            DBFHandle h = DBFOpen((Folder() + "/" + file).c_str(), "rb");
            const int fields = DBFGetFieldCount(h);
            std::string types;
            for (int f = 0; f < fields; ++f)
                types += DBFGetNativeFieldType(h, f);
            const int records = DBFGetRecordCount(h);
            for (int r = 0; r < records; ++r) {
                if (DBFIsRecordDeleted(h, r))
                    continue;
                for (int f = 0; f < fields; ++f) {
                    if (types[size_t(f)] == 'N')
                        sum += DBFReadDoubleAttribute(h, r, f);
                    else
                        bytes += std::string(DBFReadStringAttribute(h, r, f)).size();
                }
            }
            DBFClose(h);
        }
        benchmark::DoNotOptimize(bytes);
        benchmark::DoNotOptimize(sum);
    }
}

} // namespace

BENCHMARK(BM_ShapelibRead)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SearchFirst)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SearchRepeated)->Unit(benchmark::kMillisecond)->MinTime(1.0);

BENCHMARK_MAIN();
