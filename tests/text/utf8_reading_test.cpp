
namespace {

// The characters of two bytes are folded from what utf8proc said of each once:
// the same as utf8proc folding the whole text, alone and beside others.
TEST(Utf8Folding, KeptFoldsOfTwoByteCharactersAgreeWithTheLibrary)
{
    auto utf8 = [](int32_t code) {
        std::string s;
        s += static_cast<char>(0xC0 | (code >> 6));
        s += static_cast<char>(0x80 | (code & 0x3F));
        return s;
    };
    const std::string neighbours[] = {"", "a", "S", "'", "\xC3\xA9", "\xC3\x9F", "\xCE\xA3",
                                      "\xCF\x82", "\xD0\x99", "e\xCC\x81"};
    int compared = 0;
    for (int32_t code = 0x80; code < 0x800; ++code) {
        for (const std::string& before : neighbours) {
            for (const std::string& after : {std::string(), std::string("x"), utf8(code)}) {
                std::string text = before + utf8(code) + after;
                char kept[64];
                char library[64];
                int a = fold_utf8(text.data(), static_cast<int>(text.size()), kept, sizeof kept);
                int b = fold_utf8_by_library(text.data(), static_cast<int>(text.size()), library,
                                             sizeof library);
                ASSERT_EQ(a, b) << std::hex << code;
                ASSERT_EQ(std::string(kept, a > 0 ? a : 0), std::string(library, b > 0 ? b : 0))
                    << std::hex << code;
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 50000);
}

}  // namespace
