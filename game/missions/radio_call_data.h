// RadioCallData: one set of the commander's radio lines, in English and in
// Japanese, line i of both columns spoken by voice clip i of the set.
//
// The sets are text files a writer edits (assets/radio/<set>.txt), UTF-8:
//
//   # a comment
//   en: Eagle one, enemy fighters ahead.
//   jp: イーグル1、前方に敵戦闘機。
//   kana: いーぐるわん、ぜんぽうに てきせんとうき。
//
// one block of "en:", "jp:" and "kana:" lines per radio line, blocks separated
// by blank lines. The kana reading is for the voice tool and is skipped here.
// Parse reads the text form and does no I/O; Load reads a file under the
// assets root. Neither judges the result: the radio checks the sets it is
// given when the battle starts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class RadioCallData {
public:
    std::vector<std::string> radioCalls;
    std::vector<std::string> radioCalls_JP;

    // "en:" lines fill the English column and "jp:" lines the Japanese one, in
    // the order they come; values are trimmed, other lines are ignored.
    static RadioCallData Parse(std::string_view _text);
    // The set at `_relativePath` under the assets root; empty when the file is
    // missing or refused.
    static RadioCallData Load(std::string_view _relativePath);
};
