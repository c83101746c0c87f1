#pragma once
// The texts of the whole numbers most coordinates and sizes are, each
// written once with a fixed suffix ("20", or "20.0f" for a target whose
// numbers are floats): a number among them is handed out as a string over
// the table, without an allocation of its own; a caller that changes the
// text changes a copy. Each text is followed by a zero character, so its
// characters also read as a terminated UTF-16 string. The table is filled
// once, on first use, and only read afterwards, so generators on several
// threads may share it.

#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>

template <std::size_t SuffixLength>
class DLCodeWholeNumberTexts {
public:
    static constexpr int kLowest = -1024;
    static constexpr int kHighest = 4095;

    explicit DLCodeWholeNumberTexts(const char (&suffix)[SuffixLength + 1])
    {
        for (int value = kLowest; value <= kHighest; ++value) {
            char text[kWidth];
            char* end = std::to_chars(text, text + kDigits, value).ptr;
            end = std::copy(suffix, suffix + SuffixLength, end);
            const std::size_t index = std::size_t(value - kLowest);
            m_lengths[index] = static_cast<unsigned char>(end - text);
            std::copy(text, end, m_characters + index * kWidth);
        }
    }

    // The number's text when the value is a whole number in the table's
    // range (minus zero as zero); otherwise false and `text` untouched.
    bool find(double value, QString* text) const
    {
        if (!(value >= kLowest && value <= kHighest) || value != std::trunc(value))
            return false;
        const std::size_t index = std::size_t(static_cast<int>(value) - kLowest);
        *text = QString::fromRawData(reinterpret_cast<const QChar*>(m_characters + index * kWidth),
                                     m_lengths[index]);
        return true;
    }

private:
    static constexpr std::size_t kDigits = 5; // "-1024"
    // One slot more than the widest text ("-1024.0f"), left zero: the terminator.
    static constexpr std::size_t kWidth = kDigits + SuffixLength + 1;
    static constexpr std::size_t kCount = std::size_t(kHighest - kLowest + 1);

    char16_t m_characters[kCount * kWidth] = {};
    unsigned char m_lengths[kCount] = {};
};
