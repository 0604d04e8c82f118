// Reading every table of nwind.mdb and running its three queries: the Access engine
// against mdbtools doing the same job (the schema and each table's INSERTs piped into an
// in-memory sqlite3 that then runs the queries), and against libmdb's own fetch loop over
// the same tables in this process, the floor any reader pays.
#include "bench/RatioReporter.h"
#include "platform/db/AccessEngine.h"

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <mdbtools.h>

#include <cstdio>
#include <vector>

namespace {

const QString kBase = QStringLiteral(ZEL_FIXTURES "/mdbtestdata/nwind.mdb");
const QString kQueries = QStringLiteral(ZEL_FIXTURES "/mdbtestdata/nwind.sql");

QStringList Queries()
{
    QFile f(kQueries);
    f.open(QIODevice::ReadOnly);
    QStringList out;
    for (QString q : QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        q = q.trimmed();
        if (q.endsWith(u';'))
            q.chop(1);
        out << q;
    }
    return out;
}

QStringList Tables()
{
    return db::TAccessDatabase::Open(kBase, 60)->TableNames();
}

// The engine's rows of the three queries, counted.
qsizetype RunEngine(const QStringList &queries)
{
    auto base = db::TAccessDatabase::Open(kBase, 60);
    qsizetype rows = 0;
    for (const QString &q : queries)
        rows += base->Execute(q).Rows.size();
    return rows;
}

// mdbtools' pipeline; answers sqlite3's output (one line a row).
QByteArray RunMdbtools(const QStringList &tables)
{
    QStringList args{QStringLiteral("-c"),
                     QStringLiteral("{ mdb-schema \"$1\" sqlite; f=\"$1\"; q=\"$2\"; shift 2; for t in \"$@\"; do "
                                    "mdb-export -I sqlite -b strip -q \"'\" \"$f\" \"$t\"; done; cat \"$q\"; } | sqlite3"),
                     QStringLiteral("sh"), kBase, kQueries};
    args += tables;
    QProcess p;
    p.start(QStringLiteral("/bin/sh"), args);
    p.waitForFinished(-1);
    return p.readAllStandardOutput();
}

// libmdb binding and fetching every column of every row, keeping nothing.
long FetchFloor()
{
    MdbHandle *mdb = mdb_open(QFile::encodeName(kBase).constData(), MDB_NOFLAGS);
    mdb_read_catalog(mdb, MDB_TABLE);
    long rows = 0;
    std::vector<std::vector<char>> buffers;
    std::vector<int> lengths;
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type != MDB_TABLE || mdb_is_system_table(entry))
            continue;
        MdbTableDef *table = mdb_read_table(entry);
        mdb_read_columns(table);
        buffers.assign(table->num_cols, std::vector<char>(MDB_BIND_SIZE));
        lengths.assign(table->num_cols, 0);
        for (unsigned c = 0; c < table->num_cols; ++c)
            mdb_bind_column(table, int(c + 1), buffers[c].data(), &lengths[c]);
        mdb_rewind_table(table);
        while (mdb_fetch_row(table))
            ++rows;
        mdb_free_tabledef(table);
    }
    mdb_close(mdb);
    return rows;
}

void BM_Access_Engine(benchmark::State &state)
{
    const QStringList queries = Queries();
    for (auto _ : state)
        benchmark::DoNotOptimize(RunEngine(queries));
}

void BM_Access_Mdbtools(benchmark::State &state)
{
    const QStringList tables = Tables();
    for (auto _ : state)
        benchmark::DoNotOptimize(RunMdbtools(tables).size());
}

void BM_Access_FetchFloor(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(FetchFloor());
}

// Both sides do the whole job: the same number of rows out of the three queries.
bool Verifier()
{
    const qsizetype ours = RunEngine(Queries());
    const qsizetype theirs = RunMdbtools(Tables()).count('\n');
    std::printf("bench_accessengine: %lld rows from the three queries (mdbtools: %lld lines), %ld rows fetched by the floor\n",
                qlonglong(ours), qlonglong(theirs), FetchFloor());
    return ours > 0 && theirs >= ours;
}

} // namespace

BENCHMARK(BM_Access_Engine)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_Access_Mdbtools)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_Access_FetchFloor)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

int main(int argc, char **argv)
{
    InitialiserEntrelace(argc, argv);
    if (!Verifier()) {
        std::fprintf(stderr, "bench_accessengine: the two readings disagree\n");
        return 1;
    }
    MedianRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto &t = reporter.times;
    if (t.size() == 3)
        std::printf("bench_accessengine: ratio engine / mdbtools %.2f (target <= 1.0), engine / libmdb fetch loop %.2f (target <= 2.0)\n",
                    t.at("BM_Access_Engine") / t.at("BM_Access_Mdbtools"), t.at("BM_Access_Engine") / t.at("BM_Access_FetchFloor"));
    benchmark::Shutdown();
    return 0;
}
