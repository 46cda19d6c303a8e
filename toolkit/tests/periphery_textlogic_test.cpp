// The text inputs' arithmetic, without a window.
#include "TextLogic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace textlogic;

namespace
{

// The multi-line area as its update passes drive it: wrap at the start,
// then per typed character the edit, the wrap when it changed, the row info.
struct Area
{
    AreaParams p;
    std::wstring content;
    std::wstring displayed;
    int caret = 0;
    int displayCaret = 0;
    RowInfo info{1, 0};

    Area(AreaParams params, std::wstring start) : p(params), content(std::move(start))
    {
        wrap();
        info = GetRowInfo(content, caret);
    }
    void wrap()
    {
        displayed = Wrap(content, caret, p);
        displayCaret = DisplayCaret(content, displayed, caret);
    }
    void type(const std::wstring& keys)
    {
        for (wchar_t ch : keys)
        {
            if (AreaTyped(content, caret, ch, p, info.rows, info.rowLength))
                wrap();
            info = GetRowInfo(content, caret);
        }
    }
};

AreaParams area(int maxColumns = -1, int maxRows = -1)
{
    AreaParams p;
    p.areaWidth = 100;
    p.areaHeight = 60;
    p.charSize = 20;
    p.maxColumns = maxColumns;
    p.maxRows = maxRows;
    return p;
}

} // namespace

TEST(PeripheryTextLogic, BoxFitTest)
{
    struct Case
    {
        float width;
        unsigned c;
        int length;
        int maxSize;
        bool takes;
    } cases[] = {
        {100, 20, 8, -1, true},   // the 9th: 94.7 < 100
        {100, 20, 9, -1, false},  // the 10th: 105.3
        {100, 20, 4, 5, true},    // within a maximum
        {100, 20, 5, 5, false},   // at the maximum
        {1000, 20, 9, 5, false},  // the maximum holds even with room left
        {100, 20, 9, 50, false},  // and the width with a large maximum
        {100, 20, 0, 0, false},   // a maximum of 0 takes nothing
        {100, 20, 3, -7, true},   // a negative maximum is none
        {100, 0, 1000, -1, true}, // a size of 0 takes no room
        {0, 20, 0, -1, false},    // no width, no room
    };
    for (const Case& k : cases)
        EXPECT_EQ(BoxTakes(k.width, k.c, k.length, k.maxSize), k.takes)
            << k.width << " " << k.c << " " << k.length << " " << k.maxSize;
}

TEST(PeripheryTextLogic, PointerColumnAndRow)
{
    EXPECT_EQ(PointerColumn(25.f, 20), 2);
    EXPECT_EQ(CaretFromColumn(PointerColumn(25.f, 20), 1), 1); // beyond a 1-char content: the end
    EXPECT_EQ(PointerColumn(-0.5f, 20), 0);                    // truncated toward zero
    EXPECT_EQ(PointerColumn(9.9f, 21), 0);                     // h = 21 / 2 = 10
    EXPECT_EQ(CaretFromColumn(PointerColumn(3.f, 1), 4), 4);   // size below 2: the end
    EXPECT_EQ(CaretFromColumn(PointerColumn(3.f, 0), 4), 4);
    EXPECT_EQ(CaretFromColumn(-1, 3), 3);
    EXPECT_EQ(CaretFromColumn(3, 3), 3);
    EXPECT_EQ(PointerColumn(1e30f, 20), -1); // no undefined conversion

    // Row height c / 1.3; the row is then taken one down when above 1.
    const std::wstring three = L"ab\ncd\nef";
    struct Case
    {
        float dy;
        int contentRow;
    } rows[] = {{0, 0}, {15, 0}, {16, 1}, {46, 1}, {47, 2}, {61, 2}};
    for (const Case& k : rows)
    {
        const int row = PointerRow(k.dy, 20);
        const int pos = CaretPos(three, 0, row);
        EXPECT_EQ(pos, k.contentRow * 3) << k.dy;
    }
    EXPECT_EQ(PointerRow(5.f, 0), 6); // size 0 is taken as 1
}

TEST(PeripheryTextLogic, RowInfoAndCaretPos)
{
    const std::wstring s = L"ab\ncd";
    struct RowCase
    {
        std::wstring content;
        int caret;
        int rows;
        int rowLength;
    } infos[] = {
        {L"", 0, 1, 0},     {s, 0, 2, 3},       {s, 2, 2, 3}, // in front of the break: first row
        {s, 3, 2, 2},       {s, 5, 2, 2},       {L"ab\n", 3, 2, 0},
        {L"a\n\nb", 2, 3, 1},
    };
    for (const RowCase& k : infos)
    {
        const RowInfo info = GetRowInfo(k.content, k.caret);
        EXPECT_EQ(info.rows, k.rows) << k.caret;
        EXPECT_EQ(info.rowLength, k.rowLength) << k.caret;
    }

    struct PosCase
    {
        std::wstring content;
        int column;
        int row;
        int pos;
    } pos[] = {
        {s, 5, 0, 2},  {s, 0, 1, 3},     {s, 0, 2, 3},       {s, 0, 3, 5}, {s, 9, 1, 5},
        {s, 1, 0, 1},  {L"", 3, 0, 0},   {L"ab\n", 0, 2, 3}, // the empty row after a final break
        {s, -1, 0, 5}, {s, 0, -4, 5},
    };
    for (const PosCase& k : pos)
        EXPECT_EQ(CaretPos(k.content, k.column, k.row), k.pos) << k.column << "," << k.row;
}

// The wrap and typing cases: size 20 in a 100 x 60 area, 9 columns, 3 rows.
TEST(PeripheryTextLogic, AreaWrapTable)
{
    struct Case
    {
        const char* what;
        AreaParams p;
        std::wstring start;
        std::wstring typed;
        std::wstring content;
        std::wstring displayed;
        int caret;
        int displayCaret;
    } cases[] = {
        {"two words", area(), L"", L"hello world", L"hello world", L"hello\n world", 11, 12},
        {"long word cut", area(), L"", L"abcdefghijkl", L"abcdefghi", L"abcdefghi", 9, 9},
        {"word without a row removed", area(), L"", L"hello world again and ", L"hello world again ",
         L"hello\n world\n again", 17, 19},
        {"row limit 2 refuses Enter", area(-1, 2), L"", L"ab\rcd\ref", L"ab\ncdef", L"ab\ncdef", 7, 7},
        {"height refuses a 4th row", area(), L"", L"ab\rcd\ref\r", L"ab\ncd\nef", L"ab\ncd\nef", 8, 8},
        {"start content wrapped", area(), L"one two three four five six seven eight nine ten", L"",
         L"one two three four five     ", L"one two\n three\n four five", 0, 0},
        {"backspace joins rows", area(), L"", L"hello world\b\b\b\b\b\b", L"hello", L"hello", 5, 5},
        {"limit 0 keeps nothing", area(0), L"", L"ab", L"", L"", 0, 0},
    };
    for (const Case& k : cases)
    {
        Area a(k.p, k.start);
        a.type(k.typed);
        EXPECT_EQ(a.content, k.content) << k.what;
        EXPECT_EQ(a.displayed, k.displayed) << k.what;
        EXPECT_EQ(a.caret, k.caret) << k.what;
        EXPECT_EQ(a.displayCaret, k.displayCaret) << k.what;
    }

    // Column limit 4: 'ab cd' and ' ef'; a caret at a moved word's start shows
    // at the start of its new row.
    std::wstring content = L"ab cd ef";
    for (auto [caret, shown] : {std::pair{6, 7}, {5, 6}, {4, 4}, {8, 9}})
    {
        std::wstring c = content;
        int k = caret;
        const std::wstring displayed = Wrap(c, k, area(4));
        EXPECT_EQ(displayed, L"ab cd\n ef");
        EXPECT_EQ(k, caret);
        EXPECT_EQ(DisplayCaret(c, displayed, k), shown) << caret;
    }

    // A caret inside a removed word goes to where it began; one in a cut tail too.
    {
        std::wstring c = L"hello world again and more";
        int k = 24; // inside ' more'
        Wrap(c, k, area());
        EXPECT_EQ(c, L"hello world again and ");
        EXPECT_EQ(k, 21);
        std::wstring d = L"abcdefghijkl";
        int m = 10;
        Wrap(d, m, area());
        EXPECT_EQ(m, 9);
    }
}

TEST(PeripheryTextLogic, AreaWithoutWrap)
{
    AreaParams p = area();
    p.wordWrap = false;
    Area a(p, L"");
    a.type(L"hello world and more");
    EXPECT_EQ(a.content, L"hello wor"); // the 10th character passes the width
    EXPECT_EQ(a.displayed, a.content);
    EXPECT_EQ(a.displayCaret, a.caret);

    p.enterAllowed = false;
    Area b(p, L"");
    b.type(L"abcdefghijklmnopqrstuvwxyz0123");
    EXPECT_EQ(b.content, L"abcdefghi\njklmnopqr\nstuvwxyz0"); // a row free: a new row, else dropped
    b.type(L"\r");
    EXPECT_EQ(b.content, L"abcdefghi\njklmnopqr\nstuvwxyz0"); // Enter not allowed

    p.enterAllowed = true;
    p.maxColumns = 3; // the column limit and the width both hold
    Area c(p, L"");
    c.type(L"abcdef");
    EXPECT_EQ(c.content, L"abc");
}

// A long random session over many shapes of area: the caret never leaves the
// content and the display never breaks its limits.
TEST(PeripheryTextLogic, RandomTypingKeepsCaretInContent)
{
    std::mt19937 rng(20240611);
    const std::wstring keys = L"abc   \r\r\b\b\n\tx";
    for (int run = 0; run < 300; ++run)
    {
        AreaParams p;
        const unsigned sizes[] = {0, 1, 2, 7, 20, 33};
        p.charSize = sizes[rng() % 6];
        p.areaWidth = int(rng() % 260) - 20;
        p.areaHeight = int(rng() % 120) - 10;
        p.maxColumns = int(rng() % 12) - 3;
        p.maxRows = int(rng() % 7) - 3;
        p.wordWrap = rng() % 4 != 0;
        p.enterAllowed = rng() % 3 != 0;
        Area a(p, L"start with some words");
        for (int step = 0; step < 200; ++step)
        {
            const unsigned what = rng() % 10;
            if (what < 7)
                a.type(std::wstring(1, keys[rng() % keys.size()]));
            else if (what == 7)
                a.caret = CaretFromColumn(CaretPos(a.content, int(rng() % 15) - 2, int(rng() % 8) - 2),
                                          int(a.content.size()));
            else if (what == 8 && a.caret < int(a.content.size()))
                ++a.caret;
            else if (what == 9 && a.caret > 0)
                --a.caret;
            a.displayCaret = DisplayCaret(a.content, a.displayed, a.caret);

            ASSERT_GE(a.caret, 0);
            ASSERT_LE(a.caret, int(a.content.size()));
            ASSERT_GE(a.displayCaret, a.caret);
            if (!p.wordWrap)
                continue;
            // The display is the content's kept words with breaks put in;
            // what the wrap removed left only spaces behind.
            std::wstring kept;
            int inserted = 0;
            for (std::size_t i = 0, j = 0; j < a.displayed.size(); ++j)
            {
                if (i < a.content.size() && a.displayed[j] == a.content[i])
                {
                    kept.push_back(a.content[i]);
                    ++i;
                }
                else
                    ++inserted;
            }
            ASSERT_EQ(a.content.compare(0, kept.size(), kept), 0);
            ASSERT_TRUE(std::all_of(a.content.begin() + long(kept.size()), a.content.end(),
                                    [](wchar_t ch) { return ch == L' '; }));
            ASSERT_LE(a.displayCaret, a.caret + inserted);
            // Rows within the limits.
            const long long limit = AreaColumnLimit(p);
            int lines = 0;
            std::size_t start = 0;
            while (true)
            {
                const std::size_t brk = a.displayed.find(L'\n', start);
                const std::size_t end = brk == std::wstring::npos ? a.displayed.size() : brk;
                ASSERT_LE((long long)(end - start), limit + 1);
                if (brk == std::wstring::npos)
                {
                    if (end > start || lines == 0)
                        ++lines;
                    break;
                }
                ++lines;
                start = brk + 1;
            }
            int allowed = RowLimit(p.areaHeight, p.charSize);
            if (p.maxRows >= 0)
                allowed = std::min(allowed, p.maxRows);
            ASSERT_LE(lines, std::max(allowed, 1));
        }
    }
}
