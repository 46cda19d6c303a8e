/*
 * Plain-value helpers behind the text inputs: pixel fit tests and pointer-to-index maps, and for
 * the multi-line area the row info, the one-character editing rule and the strict word wrap.
 * AreaTyped changes content and caret for one character; Wrap then trims the content to the column
 * and row limits and builds the displayed text, and DisplayCaret maps the content caret into that
 * text. Floating conversions go through truncOr so none overflows.
 */
#include "TextLogic.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace textlogic
{
namespace
{

// Truncates toward zero; values out of range (or NaN) give `outside`.
int truncOr(double v, int outside)
{
    // The margins of 1 admit values that truncation still brings into range, e.g. INT_MAX + 0.5
    // truncates to INT_MAX; NaN fails both tests.
    if (!(v > double(INT_MIN) - 1.0 && v < double(INT_MAX) + 1.0))
        return outside;
    return static_cast<int>(v);
}

int clampCaret(int caret, const std::wstring& s)
{
    const int len = static_cast<int>(s.size());
    return caret < 0 ? 0 : (caret > len ? len : caret);
}

bool isSeparator(wchar_t ch)
{
    return ch == L' ' || ch == L'\n';
}

// Removes n characters at p; the caret keeps its place in the text.
void eraseAt(std::wstring& content, int& caret, int p, int n)
{
    if (n <= 0)
        return;
    content.erase(static_cast<std::size_t>(p), static_cast<std::size_t>(n));
    // E.g. erasing 2 at 2 in "abcdef": a caret at 5 moves to 3, one at 3 inside the cut moves to
    // 2, one at 1 stays.
    if (caret >= p + n)
        caret -= n;
    else if (caret > p)
        caret = p;
}

} // namespace

bool FitsWidth(float areaWidth, unsigned int c, int newLength)
{
    return double(areaWidth) > (double(c) / 1.9) * double(newLength);
}

bool BoxTakes(float areaWidth, unsigned int c, int length, int maxSize)
{
    if (maxSize >= 0 && length >= maxSize)
        return false;
    return FitsWidth(areaWidth, c, length + 1);
}

int PointerColumn(float dx, unsigned int c)
{
    // Integer half of the size: c = 20 gives 10 px per column, so dx = 35 is column 3 and dx = -5
    // truncates to column 0.
    const int h = static_cast<int>(c / 2);
    if (h == 0)
        return -1;
    return truncOr(double(dx) / double(h), -1);
}

int CaretFromColumn(int column, int length)
{
    return (column < 0 || column > length) ? length : column;
}

int PointerRow(float dy, unsigned int c)
{
    const double size = double(std::max(c, 1u));
    return truncOr(double(dy) / (size / 1.3), INT_MAX);
}

int ColumnLimit(float areaWidth, unsigned int c)
{
    const double size = double(std::max(c, 1u));
    // E.g. width 100 and c = 19 give 10 columns; an out-of-range quotient gives INT_MAX - 1 for a
    // positive width, else 0.
    const int n = truncOr(double(areaWidth) / (size / 1.9), areaWidth > 0 ? INT_MAX - 1 : 0);
    return std::min(std::max(n, 0), INT_MAX - 1);
}

int RowLimit(int areaHeight, unsigned int c)
{
    const long long size = std::max<long long>(c, 1);
    return static_cast<int>(std::max<long long>(areaHeight / size, 0));
}

RowInfo GetRowInfo(const std::wstring& content, int caret)
{
    caret = clampCaret(caret, content);
    RowInfo info;
    info.rows = 1 + static_cast<int>(std::count(content.begin(), content.end(), L'\n'));
    if (content.empty())
    {
        info.rowLength = 0;
        return info;
    }
    // The row runs from after the last break before the caret to the next break at or after it,
    // that break included: in "ab", a break, "cd", a caret at 1 or 2 gives 3 and one at 3 gives 2.
    const std::size_t before = caret > 0 ? content.rfind(L'\n', std::size_t(caret - 1)) : std::wstring::npos;
    const std::size_t start = before == std::wstring::npos ? 0 : before + 1;
    const std::size_t end = content.find(L'\n', std::size_t(caret));
    info.rowLength = static_cast<int>(end == std::wstring::npos ? content.size() - start : end - start + 1);
    return info;
}

int CaretPos(const std::wstring& content, int column, int row)
{
    const int len = static_cast<int>(content.size());
    // Rows 1 and 2 both land on the content's second row; row 0 is the first.
    if (row > 1)
        row -= 1;
    const RowInfo info = GetRowInfo(content, 0);
    if (row >= info.rows || row < 0 || column < 0)
        return len;
    std::size_t start = 0;
    for (int r = 0; r < row; ++r)
        start = content.find(L'\n', start) + 1;
    const std::size_t brk = content.find(L'\n', start);
    const int s = static_cast<int>(start);
    const int rowLen = static_cast<int>(brk == std::wstring::npos ? content.size() - start : brk - start + 1);
    if (rowLen == 0)
        return len;
    // A column past the row's end gives the index before its break, or the content's end on the
    // last row: in "ab", a break, "cd", column 5 gives 2 on row 0 and 5 on row 1.
    if (column < rowLen)
        return s + column;
    return brk == std::wstring::npos ? s + rowLen : s + rowLen - 1;
}

int AreaColumnLimit(const AreaParams& p)
{
    return p.maxColumns >= 0 ? p.maxColumns : ColumnLimit(float(p.areaWidth), p.charSize);
}

bool AreaRowFree(int rows, const AreaParams& p)
{
    const long long next = static_cast<long long>(rows) + 1;
    if (next > RowLimit(p.areaHeight, p.charSize))
        return false;
    return p.maxRows < 0 || next <= p.maxRows;
}

bool AreaTyped(std::wstring& content, int& caret, wchar_t ch, const AreaParams& p, int rows,
               int rowLength)
{
    caret = clampCaret(caret, content);
    const std::size_t at = static_cast<std::size_t>(caret);
    if (ch == 13)
    {
        if (!p.enterAllowed || !AreaRowFree(rows, p))
            return false;
        content.insert(at, 1, L'\n');
        caret += 1;
        return true;
    }
    if (ch == 8)
    {
        if (caret <= 0)
            return false;
        caret -= 1;
        content.erase(static_cast<std::size_t>(caret), 1);
        return true;
    }
    bool fits = true;
    // With the wrap on, the character always goes in here, and the caller's next Wrap trims what
    // does not fit.
    if (!p.wordWrap)
    {
        // Without the wrap a row must stay within the width, and within the
        // column limit when one is set.
        fits = FitsWidth(float(p.areaWidth), p.charSize, rowLength + 1);
        if (p.maxColumns >= 0 && rowLength + 1 > p.maxColumns)
            fits = false;
    }
    if (fits)
    {
        content.insert(at, 1, ch);
        caret += 1;
        return true;
    }
    // A full row without Enter gets a break: both inserts use one index, so the break lands before
    // the character, e.g. x typed after a full "abc" gives "abc", a break, "x", caret after the x.
    if (!p.enterAllowed && AreaRowFree(rows, p))
    {
        content.insert(at, 1, ch);
        content.insert(at, 1, L'\n');
        caret += 2;
        return true;
    }
    return false;
}

std::wstring Wrap(std::wstring& content, int& caret, const AreaParams& p)
{
    caret = clampCaret(caret, content);
    if (!p.wordWrap)
        return content;

    const long long limit = AreaColumnLimit(p);
    const int heightRows = RowLimit(p.areaHeight, p.charSize);

    // Each separator opens the next word, except the content's last character,
    // which stays with the word in front of it.
    std::vector<int> lengths;
    {
        int cur = 0;
        const std::size_t n = content.size();
        for (std::size_t i = 0; i < n; ++i)
        {
            // E.g. "ab cd" gives lengths 2 and 3, the second holding the space; "ab " gives one
            // length of 3.
            if (isSeparator(content[i]) && i + 1 < n)
            {
                lengths.push_back(cur);
                cur = 1;
            }
            else
                ++cur;
        }
        lengths.push_back(cur);
    }

    std::wstring displayed;
    long long r = 0;
    int rowCount = 1;
    int pos = 0;
    for (int length : lengths)
    {
        int L = length;
        // A word longer than the limit loses its tail from the content itself, keeping its first
        // limit characters.
        if (L > limit)
        {
            eraseAt(content, caret, pos + int(limit), L - int(limit));
            L = int(limit);
        }
        const bool opensRow = L > 0 && content[std::size_t(pos)] == L'\n';
        // A row holds limit + 1 characters, the extra one for a word's leading separator: with
        // limit 5, "abcd ef" shows as "abcd" and " ef".
        if (!opensRow && r + L <= limit + 1)
        {
            displayed.append(content, std::size_t(pos), std::size_t(L));
            r += L;
            pos += L;
            continue;
        }
        ++rowCount;
        // A word past maxRows or the height's rows is erased from the content and a space appended
        // at its end; rowCount stays raised, so each later word goes the same way.
        if ((p.maxRows >= 0 && rowCount > p.maxRows) || rowCount > heightRows)
        {
            eraseAt(content, caret, pos, L);
            content.push_back(L' ');
            continue;
        }
        if (!opensRow)
            displayed.push_back(L'\n');
        displayed.append(content, std::size_t(pos), std::size_t(L));
        r = L;
        pos += L;
    }
    return displayed;
}

int DisplayCaret(const std::wstring& content, const std::wstring& displayed, int caret)
{
    caret = clampCaret(caret, content);
    std::size_t i = 0, j = 0;
    const std::size_t target = std::size_t(caret);
    // A display character that differs from the content's is a break the
    // wrap put in front of a word.
    while (i < target && j < displayed.size())
    {
        if (displayed[j] == content[i])
            ++i;
        ++j;
    }
    if (i < target)
        return static_cast<int>(j + (target - i));
    // A caret just before a break the wrap added moves to the next row's start: "ab cd" shown as
    // "ab", a break, " cd" maps caret 2 to index 3.
    if (i < content.size() && j < displayed.size() && displayed[j] == L'\n' && content[i] != L'\n')
        ++j;
    return static_cast<int>(j);
}

} // namespace textlogic
