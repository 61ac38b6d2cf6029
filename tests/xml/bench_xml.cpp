// Loading a model description of the usual size must stay well under a
// millisecond: the description is read again on every model change.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "xml/XmlDocument.h"

namespace {

namespace fs = std::filesystem;

// A description-like document of about 20 KB: a mouse root with pages of
// settings and many key elements carrying attributes.
std::string DescriptionText(int keys) {
    // Lines end in CRLF and each key carries six attributes, one with an entity reference, so the
    // text has the shape of a real description.
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                    "<mouse name=\"Model 7\" type=\"7\" show_savetips=\"1\" sensor=\"3395\">\r\n"
                    "  <dpi min=\"50\" max=\"26000\" step=\"50\" stages=\"6\"/>\r\n"
                    "  <report_rate values=\"125,250,500,1000\" wireless=\"1\"/>\r\n"
                    "  <keys>\r\n";
    for (int i = 0; i < keys; ++i) {
        s += "    <key id=\"" + std::to_string(i) + "\" x=\"" + std::to_string(100 + i * 7) + "\" y=\"" +
             std::to_string(200 + i * 3) + "\" func=\"" + std::to_string(i % 12) + "\" text=\"Button &amp; " +
             std::to_string(i) + "\" default=\"0x" + std::to_string(1000 + i) + "\"/>\r\n";
    }
    s += "  </keys>\r\n  <Lightitems><item mode=\"1\" speed=\"3\"/></Lightitems>\r\n</mouse>\r\n";
    return s;
}

// The text is built and written once per benchmark to a file named by the process id, and the file
// is deleted with the object, so the timed loop only loads from disk.
class DescriptionFile {
public:
    DescriptionFile()
        : path_((fs::temp_directory_path() / ("korvanel_bench_" + std::to_string(::getpid()) + ".xml"))
                    .string()) {
        std::string text;
        int keys = 100;
        // Keys grow from 100 in steps of five until the text reaches 20 KiB; the count reached is
        // kept so a reader can check it found every key.
        while ((text = DescriptionText(keys)).size() < 20 * 1024)
            keys += 5;
        keys_ = keys;
        size_ = text.size();
        // The temporary stream is flushed and closed at the end of this statement, before any
        // load.
        std::ofstream(path_, std::ios::binary) << text;
    }
    ~DescriptionFile() { fs::remove(path_); }
    const std::string& Path() const { return path_; }
    int Keys() const { return keys_; }
    size_t Size() const { return size_; }

private:
    std::string path_;
    int keys_ = 0;
    size_t size_ = 0;
};

void BM_LoadDescription(benchmark::State& state) {
    DescriptionFile file;
    // A fresh document each iteration keeps one load from reusing the last one's state; only
    // LoadFile runs inside the loop.
    for (auto _ : state) {
        korvanel::XmlDocument doc;
        benchmark::DoNotOptimize(doc.LoadFile(file.Path()));
    }
    // The total bytes let the library report throughput; the counter also shows the file size
    // itself.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.Size()));
    state.counters["bytes"] = static_cast<double>(file.Size());
}
BENCHMARK(BM_LoadDescription)->Unit(benchmark::kMicrosecond);

// Load and read every key the way the description reader does.
void BM_LoadAndReadKeys(benchmark::State& state) {
    DescriptionFile file;
    for (auto _ : state) {
        korvanel::XmlDocument doc;
        doc.LoadFile(file.Path());
        doc.FindElement("mouse");
        doc.EnterElement();
        doc.FindElement("keys");
        doc.EnterElement();
        int keys = 0;
        // FindElement moves forward among the children of keys until it fails, so each key is
        // visited once.
        while (doc.FindElement("key")) {
            benchmark::DoNotOptimize(doc.GetAttribute("x"));
            benchmark::DoNotOptimize(doc.GetAttribute("text"));
            ++keys;
        }
        // A count that differs from the one written marks the run as failed instead of reporting a
        // time for a broken read.
        if (keys != file.Keys())
            state.SkipWithError("keys lost");
    }
}
BENCHMARK(BM_LoadAndReadKeys)->Unit(benchmark::kMicrosecond);

// An exchange file of a few hundred elements built with the writer sequence.
void BM_WriteExchange(benchmark::State& state) {
    // Each iteration builds 10 macros of 30 items each: SetAttribute applies to the element just
    // added, and LeaveElement returns to the root level so that the next macro is a sibling of the
    // last.
    for (auto _ : state) {
        korvanel::XmlDocument doc;
        doc.SetText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
        doc.AddElement("root");
        doc.EnterElement();
        for (int m = 0; m < 10; ++m) {
            doc.AddElement("macro");
            doc.SetAttribute("name", "macro " + std::to_string(m));
            doc.EnterElement();
            for (int i = 0; i < 30; ++i) {
                doc.AddElement("macro_item");
                doc.SetAttribute("key", i);
                doc.SetAttribute("delay", 20);
            }
            doc.LeaveElement();
        }
        // Using the text's size keeps the built document from being optimized away.
        benchmark::DoNotOptimize(doc.Text16().size());
    }
}
BENCHMARK(BM_WriteExchange)->Unit(benchmark::kMicrosecond);

} // namespace
