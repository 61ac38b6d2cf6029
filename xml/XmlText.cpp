/*
 * Maps the encoding names that XML declarations carry to code-page numbers, maps code-page numbers
 * to iconv converter names, and converts bytes in those code pages to and from UTF-16 text through
 * iconv. A caller turns a name into a code page with CodePageOfEncoding, then calls DecodeBytes or
 * EncodeText. Each of those resolves the code page with ConverterName, opens a converter for that
 * one call and closes it on return through IconvHandle. Both conversions keep going past input
 * they cannot convert, putting U+FFFD (decoding) or '?' (encoding) in its place, and fail only
 * when no converter name is known or iconv cannot open one. LooksLikeUtf8 and EscapeAttribute are
 * standalone helpers; no state is shared between calls beyond the constant tables.
 */
#include "xml/XmlText.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <iconv.h>
#include <memory>

namespace korvanel::xmltext {

namespace {

// One row of the name table. CodePageOfEncoding compares the FoldAscii of each declared unit with
// the bytes of name, so a row matches only when that folding yields exactly these lower-case
// bytes.
struct NamedCodePage {
    std::string_view name; // lower case
    int codePage;
};

// Encoding names as documents declare them, lower case, with the code page
// each stands for. The first rows are the ones documents met in practice;
// the rest are the customary aliases of the same code pages.
constexpr NamedCodePage kEncodingNames[] = {
    {"utf-8", 65001},
    {"utf8", 65001},
    {"cp65001", 65001},
    {"unicode-1-1-utf-8", 65001},
    {"unicode-2-0-utf-8", 65001},
    {"x-unicode20utf8", 65001},
    {"utf-16", 1200},
    {"utf-16le", 1200},
    {"utf16", 1200},
    {"unicode", 1200},
    {"ucs-2", 1200},
    {"iso-10646-ucs-2", 1200},
    {"cp1200", 1200},
    {"utf-16be", 1201},
    {"unicodefffe", 1201},
    {"ucs-2be", 1201},
    {"cp1201", 1201},
    {"utf-32", 12000},
    {"utf-32le", 12000},
    {"utf32", 12000},
    {"cp12000", 12000},
    {"utf-32be", 12001},
    {"cp12001", 12001},
    {"gb2312", 936},
    {"gbk", 936},
    {"cp936", 936},
    {"chinese", 936},
    {"csgb2312", 936},
    {"gb_2312-80", 936},
    {"iso-ir-58", 936},
    {"csiso58gb231280", 936},
    {"x-gbk", 936},
    {"windows-936", 936},
    {"ms936", 936},
    {"gb18030", 54936},
    {"cp54936", 54936},
    {"big5", 950},
    {"cp950", 950},
    {"big5-hkscs", 950},
    {"csbig5", 950},
    {"x-x-big5", 950},
    {"windows-950", 950},
    {"ms950", 950},
    {"shift_jis", 932},
    {"sjis", 932},
    {"cp932", 932},
    {"shift-jis", 932},
    {"ms_kanji", 932},
    {"csshiftjis", 932},
    {"cswindows31j", 932},
    {"x-sjis", 932},
    {"x-ms-cp932", 932},
    {"windows-31j", 932},
    {"ms932", 932},
    {"ks_c_5601-1987", 949},
    {"korean", 949},
    {"cp949", 949},
    {"ks_c_5601", 949},
    {"ks_c_5601-1989", 949},
    {"ks_c_5601_1987", 949},
    {"ksc5601", 949},
    {"ksc_5601", 949},
    {"csksc56011987", 949},
    {"iso-ir-149", 949},
    {"uhc", 949},
    {"windows-949", 949},
    {"ms949", 949},
    {"euc-kr", 51949},
    {"cseuckr", 51949},
    {"cp51949", 51949},
    {"euc-jp", 20932},
    {"cp20932", 20932},
    {"x-euc-jp", 51932},
    {"cseucpkdfmtjapanese", 51932},
    {"extended_unix_code_packed_format_for_japanese", 51932},
    {"cp51932", 51932},
    {"euc-cn", 51936},
    {"x-euc-cn", 51936},
    {"cp51936", 51936},
    {"hz-gb-2312", 52936},
    {"hz", 52936},
    {"windows-1252", 1252},
    {"cp1252", 1252},
    {"x-ansi", 1252},
    {"ms-ansi", 1252},
    {"iso-8859-1", 28591},
    {"latin1", 28591},
    {"iso8859-1", 28591},
    {"iso_8859-1", 28591},
    {"iso_8859-1:1987", 28591},
    {"iso-ir-100", 28591},
    {"l1", 28591},
    {"csisolatin1", 28591},
    {"ibm819", 28591},
    {"cp819", 28591},
    {"latin-1", 28591},
    {"cp28591", 28591},
    {"us-ascii", 20127},
    {"ascii", 20127},
    {"us", 20127},
    {"iso646-us", 20127},
    {"csascii", 20127},
    {"ansi_x3.4-1968", 20127},
    {"ansi_x3.4-1986", 20127},
    {"iso-ir-6", 20127},
    {"ibm367", 20127},
    {"cp367", 20127},
    {"iso_646.irv:1991", 20127},
    {"cp20127", 20127},
    {"koi8-r", 20866},
    {"koi8", 20866},
    {"koi", 20866},
    {"koi8r", 20866},
    {"cskoi8r", 20866},
    {"cp20866", 20866},
    {"koi8-u", 21866},
    {"koi8-ru", 21866},
    {"cp21866", 21866},
    {"utf-7", 65000},
    {"utf7", 65000},
    {"unicode-1-1-utf-7", 65000},
    {"unicode-2-0-utf-7", 65000},
    {"csunicode11utf7", 65000},
    {"x-unicode20utf7", 65000},
    {"cp65000", 65000},
    // IBM and DOS pages
    {"ibm437", 437},
    {"cp437", 437},
    {"437", 437},
    {"cspc8codepage437", 437},
    {"dos-720", 720},
    {"cp720", 720},
    {"ibm737", 737},
    {"cp737", 737},
    {"ibm775", 775},
    {"cp775", 775},
    {"cspc775baltic", 775},
    {"ibm850", 850},
    {"cp850", 850},
    {"850", 850},
    {"cspc850multilingual", 850},
    {"ibm852", 852},
    {"cp852", 852},
    {"852", 852},
    {"cspcp852", 852},
    {"ibm855", 855},
    {"cp855", 855},
    {"855", 855},
    {"csibm855", 855},
    {"ibm857", 857},
    {"cp857", 857},
    {"857", 857},
    {"csibm857", 857},
    {"ibm00858", 858},
    {"cp858", 858},
    {"ccsid00858", 858},
    {"cp00858", 858},
    {"ibm860", 860},
    {"cp860", 860},
    {"860", 860},
    {"csibm860", 860},
    {"ibm861", 861},
    {"cp861", 861},
    {"861", 861},
    {"csibm861", 861},
    {"cp-is", 861},
    {"dos-862", 862},
    {"ibm862", 862},
    {"cp862", 862},
    {"862", 862},
    {"cspc862latinhebrew", 862},
    {"ibm863", 863},
    {"cp863", 863},
    {"863", 863},
    {"csibm863", 863},
    {"ibm864", 864},
    {"cp864", 864},
    {"csibm864", 864},
    {"ibm865", 865},
    {"cp865", 865},
    {"865", 865},
    {"csibm865", 865},
    {"cp866", 866},
    {"ibm866", 866},
    {"866", 866},
    {"csibm866", 866},
    {"ibm869", 869},
    {"cp869", 869},
    {"869", 869},
    {"cp-gr", 869},
    {"csibm869", 869},
    // Windows pages
    {"windows-874", 874},
    {"cp874", 874},
    {"dos-874", 874},
    {"tis-620", 874},
    {"iso-8859-11", 874},
    {"windows-1250", 1250},
    {"cp1250", 1250},
    {"x-cp1250", 1250},
    {"windows-1251", 1251},
    {"cp1251", 1251},
    {"x-cp1251", 1251},
    {"windows-1253", 1253},
    {"cp1253", 1253},
    {"windows-1254", 1254},
    {"cp1254", 1254},
    {"windows-1255", 1255},
    {"cp1255", 1255},
    {"windows-1256", 1256},
    {"cp1256", 1256},
    {"windows-1257", 1257},
    {"cp1257", 1257},
    {"windows-1258", 1258},
    {"cp1258", 1258},
    {"johab", 1361},
    {"cp1361", 1361},
    // ISO 8859 parts
    {"iso-8859-2", 28592},
    {"latin2", 28592},
    {"iso8859-2", 28592},
    {"iso_8859-2", 28592},
    {"iso_8859-2:1987", 28592},
    {"iso-ir-101", 28592},
    {"l2", 28592},
    {"csisolatin2", 28592},
    {"iso-8859-3", 28593},
    {"latin3", 28593},
    {"iso_8859-3", 28593},
    {"iso_8859-3:1988", 28593},
    {"iso-ir-109", 28593},
    {"l3", 28593},
    {"csisolatin3", 28593},
    {"iso-8859-4", 28594},
    {"latin4", 28594},
    {"iso_8859-4", 28594},
    {"iso_8859-4:1988", 28594},
    {"iso-ir-110", 28594},
    {"l4", 28594},
    {"csisolatin4", 28594},
    {"iso-8859-5", 28595},
    {"cyrillic", 28595},
    {"iso_8859-5", 28595},
    {"iso_8859-5:1988", 28595},
    {"iso-ir-144", 28595},
    {"csisolatincyrillic", 28595},
    {"iso-8859-6", 28596},
    {"arabic", 28596},
    {"iso_8859-6", 28596},
    {"iso_8859-6:1987", 28596},
    {"iso-ir-127", 28596},
    {"ecma-114", 28596},
    {"asmo-708", 708},
    {"csisolatinarabic", 28596},
    {"iso-8859-7", 28597},
    {"greek", 28597},
    {"greek8", 28597},
    {"iso_8859-7", 28597},
    {"iso_8859-7:1987", 28597},
    {"iso-ir-126", 28597},
    {"elot_928", 28597},
    {"ecma-118", 28597},
    {"csisolatingreek", 28597},
    {"iso-8859-8", 28598},
    {"hebrew", 28598},
    {"iso_8859-8", 28598},
    {"iso_8859-8:1988", 28598},
    {"iso-ir-138", 28598},
    {"visual", 28598},
    {"logical", 38598},
    {"iso-8859-8-i", 38598},
    {"csisolatinhebrew", 28598},
    {"iso-8859-9", 28599},
    {"latin5", 28599},
    {"iso_8859-9", 28599},
    {"iso_8859-9:1989", 28599},
    {"iso-ir-148", 28599},
    {"l5", 28599},
    {"csisolatin5", 28599},
    {"iso-8859-10", 28600},
    {"latin6", 28600},
    {"iso-8859-13", 28603},
    {"latin7", 28603},
    {"iso-8859-14", 28604},
    {"latin8", 28604},
    {"iso-8859-15", 28605},
    {"latin9", 28605},
    {"latin-9", 28605},
    {"iso_8859-15", 28605},
    {"l9", 28605},
    {"csisolatin9", 28605},
    // Mac pages
    {"macintosh", 10000},
    {"mac", 10000},
    {"x-mac-roman", 10000},
    {"csmacintosh", 10000},
    {"x-mac-japanese", 10001},
    {"x-mac-chinesetrad", 10002},
    {"x-mac-korean", 10003},
    {"x-mac-arabic", 10004},
    {"x-mac-hebrew", 10005},
    {"x-mac-greek", 10006},
    {"x-mac-cyrillic", 10007},
    {"x-mac-chinesesimp", 10008},
    {"x-mac-romanian", 10010},
    {"x-mac-ukrainian", 10017},
    {"x-mac-thai", 10021},
    {"x-mac-ce", 10029},
    {"x-mac-icelandic", 10079},
    {"x-mac-turkish", 10081},
    {"x-mac-croatian", 10082},
    // ISO-2022
    {"iso-2022-jp", 50220},
    {"csiso2022jp", 50221},
    {"_iso-2022-jp", 50221},
    {"_iso-2022-jp$sio", 50222},
    {"iso-2022-kr", 50225},
    {"csiso2022kr", 50225},
    {"x-cp50227", 50227},
    {"iso-2022-cn", 50227},
    // ISCII
    {"x-iscii-de", 57002},
    {"x-iscii-be", 57003},
    {"x-iscii-ta", 57004},
    {"x-iscii-te", 57005},
    {"x-iscii-as", 57006},
    {"x-iscii-or", 57007},
    {"x-iscii-ka", 57008},
    {"x-iscii-ma", 57009},
    {"x-iscii-gu", 57010},
    {"x-iscii-pa", 57011},
};

// Pairs a code page with the encoding name handed to iconv_open. ConverterName scans kConverters
// front to back and takes the first row with that code page, so a code page without a row has no
// converter at all.
struct CodePageConverter {
    int codePage;
    const char* name;
};

// Several code pages share one iconv name: 50220, 50221 and 50222 all use ISO-2022-JP, 28598 and
// 38598 both use ISO-8859-8, 20932 and 51932 both use EUC-JP, and 12000 and 65005 both use
// UTF-32LE. Some code pages that kEncodingNames yields have no row here, for example 708 from
// "asmo-708", 720 from "dos-720", 52936 from "hz" and the ISCII pages 57002 to 57011. So
// CodePageOfEncoding can succeed for a name whose text DecodeBytes and EncodeText still refuse.
constexpr CodePageConverter kConverters[] = {
    {437, "CP437"},
    {737, "CP737"},
    {775, "CP775"},
    {850, "CP850"},
    {852, "CP852"},
    {855, "CP855"},
    {857, "CP857"},
    {858, "CP858"},
    {860, "CP860"},
    {861, "CP861"},
    {862, "CP862"},
    {863, "CP863"},
    {864, "CP864"},
    {865, "CP865"},
    {866, "CP866"},
    {869, "CP869"},
    {874, "CP874"},
    {932, "CP932"},
    {936, "CP936"},
    {949, "CP949"},
    {950, "CP950"},
    {1200, "UTF-16LE"},
    {1201, "UTF-16BE"},
    {1250, "CP1250"},
    {1251, "CP1251"},
    {1252, "CP1252"},
    {1253, "CP1253"},
    {1254, "CP1254"},
    {1255, "CP1255"},
    {1256, "CP1256"},
    {1257, "CP1257"},
    {1258, "CP1258"},
    {1361, "JOHAB"},
    {10000, "MACINTOSH"},
    {10007, "MAC-CYRILLIC"},
    {10017, "MACUKRAINIAN"},
    {10029, "MAC-CENTRALEUROPE"},
    {10079, "MAC-IS"},
    {12000, "UTF-32LE"},
    {12001, "UTF-32BE"},
    {20127, "ASCII"},
    {20866, "KOI8-R"},
    {20932, "EUC-JP"},
    {21866, "KOI8-U"},
    {28591, "ISO-8859-1"},
    {28592, "ISO-8859-2"},
    {28593, "ISO-8859-3"},
    {28594, "ISO-8859-4"},
    {28595, "ISO-8859-5"},
    {28596, "ISO-8859-6"},
    {28597, "ISO-8859-7"},
    {28598, "ISO-8859-8"},
    {28599, "ISO-8859-9"},
    {28600, "ISO-8859-10"},
    {28603, "ISO-8859-13"},
    {28604, "ISO-8859-14"},
    {28605, "ISO-8859-15"},
    {38598, "ISO-8859-8"},
    {50220, "ISO-2022-JP"},
    {50221, "ISO-2022-JP"},
    {50222, "ISO-2022-JP"},
    {50225, "ISO-2022-KR"},
    {50227, "ISO-2022-CN"},
    {51932, "EUC-JP"},
    {51936, "EUC-CN"},
    {51949, "EUC-KR"},
    {54936, "GB18030"},
    {65000, "UTF-7"},
    {65001, "UTF-8"},
    {65005, "UTF-32LE"},
};

// Code pages whose conversion from UTF-16 never reports a loss.
bool NeverLossy(int cp) {
    // EncodeText consults this only after it has put in at least one '?'. For the cases below, and
    // for the range 57002 to 57011, it reports no loss, so lossy stays false even though a '?' was
    // inserted.
    switch (cp) {
    case 50220:
    case 50221:
    case 50222:
    case 50225:
    case 50227:
    case 50229:
    case 52936:
    case 54936:
    case 65000:
    case 65001:
        return true;
    default:
        return cp >= 57002 && cp <= 57011;
    }
}

// Hands the converter back to iconv_close. Wrapped in IconvHandle, it closes the converter on
// every return from DecodeBytes and EncodeText once one was opened.
struct IconvCloser {
    void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};
using IconvHandle = std::unique_ptr<void, IconvCloser>;

// iconv_open signals failure with (iconv_t)-1, not with null. Mapping that value to an empty
// handle lets callers test with !handle and keeps IconvCloser from ever receiving the failure
// value.
IconvHandle OpenConverter(const char* to, const char* from) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return nullptr;
    return IconvHandle(cd);
}

} // namespace

// The order of the tests matters. An empty name gives kAnsiCodePage. A name beginning with
// upper-case "UTF-32" gives kUtf32Internal before the table is seen. A name of 100 units or more
// is refused, and anything else is looked up in the table. So "UTF-32LE" yields kUtf32Internal,
// while lower-case "utf-32le" misses the prefix test and goes on to the table row that gives
// 12000. A name with no row gives nullopt.
std::optional<int> CodePageOfEncoding(std::u16string_view name) {
    if (name.empty())
        return kAnsiCodePage;
    if (name.starts_with(u"UTF-32"))
        return kUtf32Internal;
    if (name.size() >= 100)
        return std::nullopt;
    for (const NamedCodePage& e : kEncodingNames) {
        // Comparing lengths first skips most rows without a character loop; table names are
        // matched whole, never as prefixes.
        if (e.name.size() != name.size())
            continue;
        bool same = true;
        for (size_t i = 0; i < name.size() && same; ++i)
            same = FoldAscii(name[i]) == static_cast<unsigned char>(e.name[i]);
        if (same)
            return e.codePage;
    }
    return std::nullopt;
}

// kAnsiCodePage is swapped for kAnsiStandIn before the scan, so the empty-name result of
// CodePageOfEncoding converts with the page kAnsiStandIn names. A code page with no row yields
// nullptr, which DecodeBytes and EncodeText turn into false.
const char* ConverterName(int codePage) {
    if (codePage == kAnsiCodePage)
        codePage = kAnsiStandIn;
    for (const CodePageConverter& c : kConverters)
        if (c.codePage == codePage)
            return c.name;
    return nullptr;
}

// Returns false only when no converter name is known or iconv cannot open one, and out is then
// left as it was. Otherwise out is replaced and the result is true, even when bytes had to become
// U+FFFD; empty input gives an empty out.
bool DecodeBytes(int codePage, std::span<const uint8_t> bytes, std::u16string& out) {
    const char* from = ConverterName(codePage);
    if (!from)
        return false;
    IconvHandle cd = OpenConverter("UTF-16LE", from);
    if (!cd)
        return false;
    std::u16string result;
    // Reserves one UTF-16 unit per input byte: exact for single-byte pages, more than needed for
    // multibyte ones.
    result.reserve(bytes.size());
    char* in = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
    size_t inLeft = bytes.size();
    std::array<char, 4096> buf;
    // iconv writes UTF-16LE, so each byte pair is low byte then high byte: 0x41 0x00 becomes u'A'.
    // An odd last byte in a round is not used, since the loop needs i + 1 < produced.
    auto flush = [&](size_t produced) {
        for (size_t i = 0; i + 1 < produced; i += 2)
            result.push_back(static_cast<char16_t>(static_cast<uint8_t>(buf[i]) |
                                                   (static_cast<uint8_t>(buf[i + 1]) << 8)));
    };
    while (inLeft > 0) {
        char* outPtr = buf.data();
        size_t outLeft = buf.size();
        size_t rc = iconv(static_cast<iconv_t>(cd.get()), &in, &inLeft, &outPtr, &outLeft);
        // Output is flushed before the error is examined, so the text converted ahead of a bad
        // byte lands before its U+FFFD.
        flush(buf.size() - outLeft);
        if (rc != static_cast<size_t>(-1))
            continue;
        // E2BIG only means the 4096-byte buffer filled. It has been flushed, so the next round
        // goes on where iconv stopped.
        if (errno == E2BIG)
            continue;
        // A byte the code page cannot decode, or a sequence cut off at the
        // end: stand in the replacement character and carry on after it.
        result.push_back(u'\uFFFD');
        // EINVAL means the input ends inside a sequence, so one U+FFFD stands for the remaining
        // bytes and the loop ends. Any other error skips exactly one byte and retries. For
        // example, one undecodable byte amid ASCII gives one U+FFFD and the rest decodes normally.
        if (errno == EINVAL)
            break;
        ++in;
        --inLeft;
    }
    // Stateful encodings may owe a final shift sequence.
    char* outPtr = buf.data();
    size_t outLeft = buf.size();
    iconv(static_cast<iconv_t>(cd.get()), nullptr, nullptr, &outPtr, &outLeft);
    flush(buf.size() - outLeft);
    out = std::move(result);
    return true;
}

// lossy is cleared first, so it is false on every false return, and out changes only on a true
// return.
bool EncodeText(int codePage, std::u16string_view text, std::string& out, bool& lossy) {
    lossy = false;
    const char* to = ConverterName(codePage);
    if (!to)
        return false;
    IconvHandle cd = OpenConverter(to, "UTF-16LE");
    if (!cd)
        return false;
    // The text is laid out as explicit little-endian byte pairs to match the "UTF-16LE" source
    // name, whatever the host byte order is.
    std::string le;
    le.reserve(text.size() * 2);
    for (char16_t c : text) {
        le.push_back(static_cast<char>(c & 0xFF));
        le.push_back(static_cast<char>(c >> 8));
    }
    std::string result;
    result.reserve(text.size());
    char* in = le.data();
    size_t inLeft = le.size();
    std::array<char, 4096> buf;
    bool lost = false;
    while (true) {
        char* outPtr = buf.data();
        size_t outLeft = buf.size();
        // Once input is used up, the call switches to the null-input form, which only emits
        // closing shift bytes; for empty text that is the first and only round, and it ends with
        // an empty out.
        size_t rc = inLeft > 0 ? iconv(static_cast<iconv_t>(cd.get()), &in, &inLeft, &outPtr, &outLeft)
                               : iconv(static_cast<iconv_t>(cd.get()), nullptr, nullptr, &outPtr, &outLeft);
        result.append(buf.data(), buf.size() - outLeft);
        if (rc != static_cast<size_t>(-1)) {
            // An end round that produced nothing means the converter is fully flushed. When input
            // ran out in a round that did produce output, one reset call appends any closing bytes
            // and the loop ends. For example, "AB" to 1252 becomes "AB" in one round, and the
            // reset adds nothing.
            if (inLeft == 0 && outLeft == buf.size())
                break;
            if (inLeft == 0) {
                // The shift sequence was written; one more round confirms nothing is left.
                outPtr = buf.data();
                outLeft = buf.size();
                iconv(static_cast<iconv_t>(cd.get()), nullptr, nullptr, &outPtr, &outLeft);
                result.append(buf.data(), buf.size() - outLeft);
                break;
            }
            // A successful round that left input is simply repeated; its output is already
            // appended.
            continue;
        }
        // The buffer filled and has been appended; the next round continues from where iconv
        // stopped.
        if (errno == E2BIG)
            continue;
        // No mapping (or a lone surrogate): a question mark takes its place.
        lost = true;
        result.push_back('?');
        auto unitAt = [&](size_t k) {
            return static_cast<size_t>(static_cast<uint8_t>(in[k]) | (static_cast<uint8_t>(in[k + 1]) << 8));
        };
        // A high surrogate followed by a low one is one code point, so it is skipped as four bytes
        // and gets a single '?'. An emoji held as D83D DE00 becomes one '?', not two. The inLeft
        // >= 4 test keeps unitAt(2) inside the input.
        const bool pair = inLeft >= 4 && unitAt(0) >= 0xD800 && unitAt(0) <= 0xDBFF && unitAt(2) >= 0xDC00 &&
                          unitAt(2) <= 0xDFFF;
        const size_t skip = pair ? 4 : 2;
        // Clamping to inLeft keeps in within the input when fewer than two bytes remain.
        const size_t step = std::min(skip, inLeft);
        in += step;
        inLeft -= step;
    }
    // lossy reports losses only on code pages outside NeverLossy; the '?' characters stay in out
    // either way.
    lossy = lost && !NeverLossy(codePage);
    out = std::move(result);
    return true;
}

// Scans until the end or the first zero byte, so bytes after a zero are never examined, and an
// empty span passes. Lead bytes are classed by their top bits: 110 and 10 take one follow byte,
// 1110 takes two, 11110 takes three, and 0xF8 and up fail. A follow byte only needs its high bit
// set. For example, C3 A9 passes, a lone C3 at the end fails, and C3 41 fails.
bool LooksLikeUtf8(std::span<const uint8_t> bytes) {
    size_t i = 0;
    while (i < bytes.size() && bytes[i] != 0) {
        const uint8_t b = bytes[i++];
        if (b < 0x80)
            continue;
        int follow;
        if ((b & 0xE0) == 0xC0 || (b & 0xC0) == 0x80)
            follow = 1;
        else if ((b & 0xF0) == 0xE0)
            follow = 2;
        else if ((b & 0xF8) == 0xF0)
            follow = 3;
        else
            return false;
        // i already points past the lead byte, so this checks the follow bytes and leaves i just
        // after them.
        for (int k = 0; k < follow; ++k, ++i)
            if (i >= bytes.size() || (bytes[i] & 0x80) == 0)
                return false;
    }
    return true;
}

// Each of the five characters that mean something in markup becomes its entity, and every other
// unit is copied as is. Escaping both quote characters lets the result sit inside either kind of
// attribute delimiter: a"b<c becomes a&quot;b&lt;c. The 8 extra units reserved are only a starting
// size; the string grows as needed.
std::u16string EscapeAttribute(std::u16string_view value) {
    std::u16string out;
    out.reserve(value.size() + 8);
    for (char16_t c : value) {
        switch (c) {
        case u'<':
            out += u"&lt;";
            break;
        case u'&':
            out += u"&amp;";
            break;
        case u'>':
            out += u"&gt;";
            break;
        case u'\'':
            out += u"&apos;";
            break;
        case u'"':
            out += u"&quot;";
            break;
        default:
            out.push_back(c);
        }
    }
    return out;
}

} // namespace korvanel::xmltext
