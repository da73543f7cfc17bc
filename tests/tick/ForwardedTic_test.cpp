/*
 * Checks the TIC text made for the next link and the choice of links that get it. The tests parse
 * one sample, kReceived, through received(), vary the text or the parsed result where needed, and
 * compare what forwardedTicText() or forwardTargets() returns.
 */
#include "tick/ForwardedTic.h"

#include <gtest/gtest.h>

#include <variant>

namespace quild::tick {
namespace {

fileecho::ReceivedTic received(const std::string& text) {
  auto read = fileecho::readReceivedTic(text);
  // Reports the parser's reason first; the std::get below then throws and ends the test.
  if (const auto* bad = std::get_if<fileecho::BadTic>(&read)) ADD_FAILURE() << bad->reason;
  return std::get<fileecho::ReceivedTic>(std::move(read));
}

// Holds lines that must go on, lines that must be replaced and lines that must vanish, such as the
// old To, the Magic, the empty Desc and the password behind the From address.
const std::string kReceived =
    "Area NEWFILES\r\n"
    "Areadesc New files\r\n"
    "Origin 1:104/36\r\n"
    "From 2:250/2 SECRET\r\n"
    "To 2:250/1\r\n"
    "File GAME.ZIP\r\n"
    "Fullname GAME-1.0.ZIP\r\n"
    "Size 1234\r\n"
    "Date 1766520000\r\n"
    "Desc A fine game\r\n"
    "Ldesc first\r\n"
    "Ldesc second\r\n"
    "Replaces GAME*.ZIP\r\n"
    "Magic GAME\r\n"
    "App X-Thing 42\r\n"
    "ReceiptRequest\r\n"
    "Desc\r\n"
    "Created by Hatcher 1.0\r\n"
    "Crc 1A2B3C4D\r\n"
    "Path 1:104/36 1766500000 Tue Dec 23 15:26:40 2025 UTC\r\n"
    "Path 2:250/2@fidonet 1766510000\r\n"
    "Seenby 1:104/36 2:250/2\r\n"
    "Seenby 2:250/1\r\n"
    "Pw SECRET\r\n";

// This system's 2:250/1 takes over From, and a third Path line is added with the time 1766526600.
// The Seenby addresses come out one to a line: the three received, then the two targets. 2:250/1
// was already among them and is not repeated.
TEST(ForwardedTicTest, WhatGoesOnWhatIsMadeAnewAndWhatIsDropped) {
  const Forwarding forwarding{{2, 250, 1, 0}, 1766526600, {{2, 250, 3, 0}, {2, 250, 4, 0}}};
  EXPECT_EQ(forwardedTicText(received(kReceived), forwarding, "SESAME", std::nullopt),
            "Area NEWFILES\r\n"
            "Areadesc New files\r\n"
            "Origin 1:104/36\r\n"
            "From 2:250/1\r\n"
            "File GAME.ZIP\r\n"
            "Size 1234\r\n"
            "Date 1766520000\r\n"
            "Desc A fine game\r\n"
            "Ldesc first\r\n"
            "Ldesc second\r\n"
            "Replaces GAME*.ZIP\r\n"
            "App X-Thing 42\r\n"
            "Created by quild-tick " QUILD_VERSION
            "\r\n"
            "Crc 1A2B3C4D\r\n"
            "Path 1:104/36 1766500000 Tue Dec 23 15:26:40 2025 UTC\r\n"
            "Path 2:250/2@fidonet 1766510000\r\n"
            "Path 2:250/1 1766526600 Tue Dec 23 21:50:00 2025 UTC\r\n"
            "Seenby 1:104/36\r\n"
            "Seenby 2:250/2\r\n"
            "Seenby 2:250/1\r\n"
            "Seenby 2:250/3\r\n"
            "Seenby 2:250/4\r\n"
            "Pw SESAME\r\n");
}

TEST(ForwardedTicTest, LfileGoesOnAndFullnameDoesNot) {
  const Forwarding forwarding{{2, 250, 1, 0}, 1766526600, {}};
  std::string text = kReceived;
  // 8 is the length of "Fullname"; the value behind it stays.
  text.replace(text.find("Fullname"), 8, "LFILE");
  // The leading line end makes sure that LFILE starts a line.
  EXPECT_NE(forwardedTicText(received(text), forwarding, "SESAME", std::nullopt).find("\r\nLFILE GAME-1.0.ZIP\r\n"),
            std::string::npos);
}

TEST(ForwardedTicTest, ALinkThatWantsAToLineGetsOneAfterFrom) {
  const Forwarding forwarding{{2, 250, 1, 0}, 1766526600, {{2, 250, 3, 0}}};
  const std::string text = forwardedTicText(received(kReceived), forwarding, "SESAME", FtnAddress{2, 250, 3, 0});
  EXPECT_NE(text.find("From 2:250/1\r\nTo 2:250/3\r\nFile GAME.ZIP\r\n"), std::string::npos) << text;
  // The received To line named this system and must not go on beside the new one.
  EXPECT_EQ(text.find("To 2:250/1"), std::string::npos);
}

TEST(ForwardedTicTest, TheTargetsAreTheLinksButTheSenderAndThoseSeen) {
  const auto tic = received(kReceived);
  const fileecho::Area area{
      "NEWFILES", std::nullopt, {{2, 250, 2, 0}, {2, 250, 3, 0}, {1, 104, 36, 0}, {2, 250, 4, 0}}, 1};
  // Of the four links, 2:250/2 is the sender and 1:104/36 stands in Seenby, which leaves two, in
  // the area's order.
  EXPECT_EQ(forwardTargets(area, tic), (std::vector<FtnAddress>{{2, 250, 3, 0}, {2, 250, 4, 0}}));
  // Without Seenby, 1:104/36 is a target again, although Path still names it.
  auto unseen = tic;
  unseen.seenby.clear();
  EXPECT_EQ(forwardTargets(area, unseen), (std::vector<FtnAddress>{{2, 250, 3, 0}, {1, 104, 36, 0}, {2, 250, 4, 0}}))
      << "never back to the sender, even when its Seenby leaves it out";
}

}  // namespace
}  // namespace quild::tick
