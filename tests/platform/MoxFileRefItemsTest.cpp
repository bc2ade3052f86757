// Escaping names into path items and back, delimiter normalisation and the
// item operations under each root prefix.

#include "PathTestSupport.h"

namespace {

// Both texts are UTF-8; the input is converted before the call and the result converted back to
// compare.
struct TextCase {
    const char* input;
    const char* expected;
};

TEST(MoxFileRefNormalize, RewritesEveryNotationToSlashesAndEscapedNames)
{
    // In the rows that mix delimiters, the first one splits the path and the others belong to
    // names: a/b\c gives a/b%5Cc, while dir\a/b gives dir/a%2Fb. A percent sign survives only as
    // the start of a complete escape: %2f is kept and upper-cased to %2F, but %2 lacks a digit and
    // becomes %252.
    const TextCase cases[] = {
        {"C:\\dir\\f.txt", "C/dir/f.txt"},  // drive letter loses its colon
        {"C:/dir/f", "C/dir/f"},
        {"/C:/x", "/C/x"},
        {"/C:", "/C"},
        {"/a:b/c", "/a%2Fb/c"},  // only a drive letter loses its colon
        {"/C:x", "/C%2Fx"},
        {"/ab:/x", "/ab%2F/x"},
        {"/1:/x", "/1%2F/x"},
        {"Boot:Users:bob", "Boot/Users/bob"},  // colon path
        {"Disk:a/b\\c", "Disk/a%2Fb%5Cc"},     // in a colon path "/" and "\" are name characters
        {"/a/b:c/d%e", "/a/b%2Fc/d%25e"},      // in a POSIX path ":" is
        {"a/b\\c", "a/b%5Cc"},
        {"dir\\a/b", "dir/a%2Fb"},  // in a Windows path "/" is
        {"\\\\server\\share", "//server/share"},
        {"/a/x%2fy", "/a/x%2Fy"},  // a typed escape stays one, upper-cased
        {"/a/x%5cy%25z", "/a/x%5Cy%25z"},
        {"a%b", "a%25b"},  // no delimiter: only "%" is escaped
        {"%", "%25"},
        {"%2", "%252"},
        {"x:", "x/"},
        {"/a\xEF\x80\x80"
         "b",
         "/a%25b"},  // a U+F000 reads as "%", so the item stays validly escaped
        {"", ""},
    };
    for (const TextCase& c : cases) {
        ucstring text = U8(c.input);
        MoxFileRef::normalizePathDelimiters(&text);
        EXPECT_EQ(utf8(text), c.expected) << "input: " << c.input;
    }
    MoxFileRef::normalizePathDelimiters(nullptr);  // ignored
}

TEST(MoxFileRefEscaping, EncodeSlashesEscapesOneName)
{
    // The input is one name and not a path, so nothing is split and a colon stays as it is. U+F000
    // counts as "%" before escapes are recognised: followed by 2f it gives the escape %2F, not
    // %252f.
    const TextCase cases[] = {
        {"a/b", "a%2Fb"},
        {"a\\b", "a%5Cb"},
        {"a:b", "a:b"},
        {"50%", "50%25"},
        {"x%2fy", "x%2Fy"},
        {"x%25", "x%25"},
        {"%%", "%25%25"},
        {"", ""},
        {"\xEF\x80\x80", "%25"},  // a U+F000 already in a name reads as "%"
        {"\xEF\x80\x80"
         "2f",
         "%2F"},
    };
    for (const TextCase& c : cases) {
        ucstring text = U8(c.input);
        MoxFileRef::encodeSlashes(&text);
        EXPECT_EQ(utf8(text), c.expected) << "input: " << c.input;
    }
}

TEST(MoxFileRefEscaping, DecodeSlashesPerStyleDecodesPercentLast)
{
    // The input ends in %252F, which stands for the literal text %2F. Decoding %25 first would
    // turn it into %2F and then into a delimiter; decoded last, it stays %2F. The styles differ
    // for the slash: POSIX writes ":", Windows "-", and FileMaker keeps the escape and decodes
    // only the backslash. Canonical leaves the text untouched.
    struct {
        MoxFileRefPathStyle style;
        const char* expected;
    } cases[] = {
        {MoxFileRefPathStyleCanonical, "a%2Fb%5Cc%25d%252F"},
        {MoxFileRefPathStylePOSIX, "a:b\\c%d%2F"},
        {MoxFileRefPathStyleWindows, "a-b-c%d%2F"},
        {MoxFileRefPathStyleFileMaker, "a%2Fb\\c%25d%252F"},
    };
    for (const auto& c : cases) {
        ucstring text = U8("a%2Fb%5Cc%25d%252F");
        MoxFileRef::decodeSlashes(&text, c.style);
        EXPECT_EQ(utf8(text), c.expected) << "style " << c.style;
    }
}

TEST(MoxFileRefEscaping, AddEndingPathDelimiterOnlyWhenMissing)
{
    // Empty text gets a delimiter too. The value 7, cast to the style type, has none, so the text
    // comes back unchanged.
    struct {
        const char* input;
        MoxFileRefPathStyle style;
        const char* expected;
    } cases[] = {
        {"/a", MoxFileRefPathStylePOSIX, "/a/"},
        {"/a/", MoxFileRefPathStyleCanonical, "/a/"},
        {"", MoxFileRefPathStyleFileMaker, "/"},
        {"C:\\a", MoxFileRefPathStyleWindows, "C:\\a\\"},
        {"C:\\a\\", MoxFileRefPathStyleWindows, "C:\\a\\"},
        {"/a", static_cast<MoxFileRefPathStyle>(7), "/a"},
    };
    for (const auto& c : cases) {
        ucstring text = U8(c.input);
        MoxFileRef::addEndingPathDelimiter(&text, c.style);
        EXPECT_EQ(utf8(text), c.expected) << c.input << " style " << c.style;
    }
}

TEST(MoxFileRefEscaping, ExtractFileNameAndExtension)
{
    // The name comes back escaped, a%b as a%25b, without protocol or folders. A path ending in a
    // delimiter has an empty file name.
    const TextCase names[] = {
        {"filemac:/Boot/a%b.fmp12", "a%25b.fmp12"},
        {"file:db.fmp12", "db.fmp12"},
        {"C:\\x\\y.txt", "y.txt"},
        {"/a/b/", ""},
        {"name", "name"},
        {"", ""},
    };
    for (const TextCase& c : names)
        EXPECT_EQ(utf8(MoxFileRef::extractFileName(U8(c.input))), c.expected) << c.input;

    // The extension runs from the last dot and includes it, so .profile is all extension and "x."
    // yields a lone dot.
    const TextCase extensions[] = {{"a.b.txt", ".txt"}, {"noext", ""}, {".profile", ".profile"}, {"x.", "."}};
    for (const TextCase& c : extensions)
        EXPECT_EQ(utf8(MoxFileRef::extractFileExtension(U8(c.input))), c.expected) << c.input;
}

TEST(MoxFileRefItems, AddItemEscapesAndGetLastItemDecodesPerStyle)
{
    MoxFileRef ref;
    EXPECT_FALSE(ref.defined());
    // The slash belongs to the name, so this adds one item and not two. It is stored as a%2Fb, and
    // each style below decodes that stored form in its own way.
    ref.addItem(U8("a/b"));
    EXPECT_TRUE(ref.defined());
    EXPECT_EQ(joined(ref.pathList()), "a%2Fb");
    EXPECT_EQ(utf8(ref.getLastItem(MoxFileRefPathStyleCanonical)), "a%2Fb");
    EXPECT_EQ(utf8(ref.getLastItem(MoxFileRefPathStylePOSIX)), "a:b");
    EXPECT_EQ(utf8(ref.getLastItem(MoxFileRefPathStyleWindows)), "a-b");
    EXPECT_EQ(utf8(ref.getLastItem(MoxFileRefPathStyleFileMaker)), "a%2Fb");

    ref.addItem(U8(""));  // not checked: appended as it is
    ref.addItem(U8(".."));
    EXPECT_EQ(joined(ref.pathList()), "a%2Fb||..");
}

TEST(MoxFileRefItems, RemoveAndReadLastItemNeverTouchTheRootPrefix)
{
    // The root prefix is one item for "~" and two for Volumes or Network with the name after it,
    // in upper or lower case. With only the prefix left, getLastItem gives an empty text and
    // removeLastItem does nothing. So Volumes, Boot, x loses x and then stops at Volumes, Boot.
    struct {
        std::vector<std::string> items;
        const char* lastItem;
        const char* afterRemove;
    } cases[] = {
        {{"~"}, "", "~"},
        {{"~", "x"}, "x", "~"},
        {{"Volumes", "Boot"}, "", "Volumes|Boot"},
        {{"Volumes", "Boot", "x"}, "x", "Volumes|Boot"},
        {{"VOLUMES", "Boot", "x", "y"}, "y", "VOLUMES|Boot|x"},
        {{"Network", "server"}, "", "Network|server"},
        {{"network", "server", "share"}, "share", "network|server"},
        {{"x"}, "x", "x"},  // no root prefix: read, never removed
        {{}, "", ""},
    };
    for (const auto& c : cases) {
        MoxFileRef ref = refWithItems(c.items);
        EXPECT_EQ(utf8(ref.getLastItem(MoxFileRefPathStyleCanonical)), c.lastItem) << joined(ref.pathList());
        ref.removeLastItem();
        EXPECT_EQ(joined(ref.pathList()), c.afterRemove);
    }

    // While undefined, the reference keeps its items but acts as if it had none: reading gives an
    // empty text and removing leaves both in place.
    MoxFileRef undefinedRef = refWithItems({"~", "x"});
    undefinedRef.setDefined(false);
    EXPECT_EQ(utf8(undefinedRef.getLastItem(MoxFileRefPathStyleCanonical)), "");
    undefinedRef.removeLastItem();
    EXPECT_EQ(joined(undefinedRef.pathList()), "~|x");
}

TEST(MoxFileRefItems, ClearAndAssign)
{
    MoxFileRef source = refWithItems({"Volumes", "Boot", "x"}, "filemac");
    source.mutableErrorString() = U8("old error");

    MoxFileRef copy;
    // Given a protocol beforehand, to show that assign empties the target's own protocol as well
    // as ignoring the source's filemac.
    copy.mutableProtocol() = U8("file");
    copy.assign(source);
    EXPECT_TRUE(copy.defined());
    EXPECT_EQ(joined(copy.pathList()), "Volumes|Boot|x");
    EXPECT_EQ(utf8(copy.protocol()), "");     // not copied
    EXPECT_EQ(utf8(copy.errorString()), "");  // not copied

    // Clearing the target before copying would wipe the source here, as both are the same object.
    copy.assign(copy);  // itself: keeps its items
    EXPECT_EQ(joined(copy.pathList()), "Volumes|Boot|x");

    source.clear();
    EXPECT_FALSE(source.defined());
    EXPECT_TRUE(source.pathList().empty());
    EXPECT_EQ(utf8(source.protocol()), "");
    EXPECT_EQ(utf8(source.errorString()), "");
}

}  // namespace
