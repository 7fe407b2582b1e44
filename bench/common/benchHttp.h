// HTTP answers as the benchmark clients read them off a keep-alive connection.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

// One complete answer at the start of ABuffer: its length, or 0 while it is incomplete.
inline size_t answerLength(const std::string& ABuffer, int& AStatus, std::string& ABody, bool& AClose)
{
    const size_t headEnd = ABuffer.find("\r\n\r\n");
    if (headEnd == std::string::npos)
        return 0;
    std::string head = ABuffer.substr(0, headEnd);
    AStatus = std::atoi(head.c_str() + std::min(head.size(), head.find(' ') + 1));
    for (char& c : head)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    size_t length = 0;
    const size_t at = head.find("\r\ncontent-length:");
    if (at != std::string::npos)
        length = size_t(std::atoll(head.c_str() + at + 17));
    AClose = head.find("\r\nconnection: close") != std::string::npos;
    if (ABuffer.size() < headEnd + 4 + length)
        return 0;
    ABody = ABuffer.substr(headEnd + 4, length);
    return headEnd + 4 + length;
}
