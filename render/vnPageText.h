// The text of a generated page as it is sent: UTF-8, every line trimmed (characters up to the
// blank dropped at both ends) and followed by CR LF. A "line" may hold line breaks of its own;
// only its ends are trimmed.
#pragma once

#include <QStringView>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

class TVNPageText
{
public:
    TVNPageText() = default;
    // Writes into the storage of ABuffer (emptied first): a kept buffer saves a large allocation.
    explicit TVNPageText(std::string&& ABuffer) : FText(std::move(ABuffer)) { FText.clear(); }

    void Reserve(size_t ASize) { FText.reserve(ASize); }
    void Line(std::string_view ALine);
    // The line as UTF-8, exactly as QString::toUtf8 writes it.
    void Line(QStringView ALine);
    void Lines(const std::vector<std::string>& ALines);
    // Text that already is lines of this form (a block made by vnPageBlock).
    void Block(std::string_view ABlock) { FText.append(ABlock); }

    std::string& Text() { return FText; }

private:
    std::string FText;
};

// Fixed lines as one block: each trimmed and followed by CR LF. Pages keep such blocks made once.
std::string vnPageBlock(std::initializer_list<std::string_view> ALines);
