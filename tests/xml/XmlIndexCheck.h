// Test helper: the index an edited document holds must be the index a fresh
// parse of its text builds. Edits move offsets by hand, so this catches every
// record left behind or shifted twice.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "xml/XmlDocument.h"

namespace korvanel::testing {

using RecordShape =
    std::tuple<uint32_t, uint32_t, uint32_t, uint32_t, int>; // start, length, tags, flags, depth

inline void CollectShapes(const XmlDocument& doc, int32_t first, int depth, std::vector<RecordShape>& out) {
    for (int32_t i = first; i != 0; i = doc.Record(i).nextSibling) {
        const XmlElementRecord& r = doc.Record(i);
        out.emplace_back(r.start, r.length, r.tagLengths, r.flags, depth);
        CollectShapes(doc, r.firstChild, depth + 1, out);
        if (out.size() > 1000000)
            return;
    }
}

inline std::vector<RecordShape> Shapes(const XmlDocument& doc) {
    std::vector<RecordShape> out;
    CollectShapes(doc, doc.Record(0).firstChild, 0, out);
    return out;
}

inline void ExpectIndexMatchesReparse(const XmlDocument& edited) {
    XmlDocument fresh;
    fresh.SetText(edited.Text16());
    EXPECT_EQ(Shapes(edited), Shapes(fresh)) << "text: " << edited.GetText();
    EXPECT_EQ(edited.Record(0).length, edited.Text16().size());
}

} // namespace korvanel::testing
