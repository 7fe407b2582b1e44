#include "vnPageText.h"

#include "vnScriptText.h"

namespace {

bool isTrimmed(char ch)
{
    return static_cast<unsigned char>(ch) <= 32;
}

} // namespace

void TVNPageText::Line(std::string_view ALine)
{
    size_t begin = 0;
    size_t end = ALine.size();
    while (begin < end && isTrimmed(ALine[begin]))
        ++begin;
    while (end > begin && isTrimmed(ALine[end - 1]))
        --end;
    FText.append(ALine.data() + begin, end - begin);
    FText.append("\r\n", 2);
}

void TVNPageText::Line(QStringView ALine)
{
    // Converting first and trimming the bytes gives the same text: the trimmed characters are
    // ASCII, and nothing else becomes a byte up to the blank.
    const size_t start = FText.size();
    vnAppendUtf8(FText, ALine);
    size_t begin = start;
    while (begin < FText.size() && isTrimmed(FText[begin]))
        ++begin;
    size_t end = FText.size();
    while (end > begin && isTrimmed(FText[end - 1]))
        --end;
    FText.resize(end);
    FText.erase(start, begin - start);
    FText.append("\r\n", 2);
}

void TVNPageText::Lines(const std::vector<std::string>& ALines)
{
    for (const std::string& line : ALines)
        Line(std::string_view(line));
}

std::string vnPageBlock(std::initializer_list<std::string_view> ALines)
{
    TVNPageText text;
    for (const std::string_view line : ALines)
        text.Line(line);
    return std::move(text.Text());
}
