/*
 * Hudson reply links become JAM links in two stages. First one original is settled for each
 * message, as an index into `moved`; then a walk in move order numbers and chains the replies. An
 * index turns into a JAM number by adding firstNumber, and links that stay unset are 0.
 */
#include "move/reply_links.h"

#include <optional>
#include <unordered_map>

namespace tolvex {

std::vector<HudsonLinks> hudsonLinksOf(const std::vector<HudsonMessageEntry>& moved) {
  std::vector<HudsonLinks> links;
  links.reserve(moved.size());
  for (const HudsonMessageEntry& message : moved) {
    links.push_back({message.number, message.header.prevReply, message.header.nextReply});
  }
  return links;
}

std::vector<JamReplyLinks> jamReplyLinks(const std::vector<HudsonLinks>& moved,
                                         std::uint32_t firstNumber) {
  // The position of each Hudson number; a number that occurs twice names its first.
  std::unordered_map<std::uint16_t, std::size_t> position;
  for (std::size_t i = 0; i < moved.size(); ++i) position.emplace(moved[i].number, i);
  auto positionOf = [&](std::uint16_t number) -> std::optional<std::size_t> {
    if (number == 0) return std::nullopt;
    auto it = position.find(number);
    return it == position.end() ? std::nullopt : std::optional<std::size_t>(it->second);
  };

  std::vector<std::optional<std::size_t>> original(moved.size());
  for (std::size_t i = 0; i < moved.size(); ++i) {
    const auto named = positionOf(moved[i].prevReply);
    if (named && *named < i) original[i] = named;
  }
  // Runs after every PrevReply has been tried, so a NextReply only fills a gap; when two messages
  // name the same reply, the earlier one keeps it.
  for (std::size_t k = 0; k < moved.size(); ++k) {
    const auto reply = positionOf(moved[k].nextReply);
    if (reply && *reply > k && !original[*reply]) original[*reply] = k;
  }

  std::vector<JamReplyLinks> links(moved.size());
  std::vector<std::optional<std::size_t>> lastReply(moved.size());
  for (std::size_t i = 0; i < moved.size(); ++i) {
    if (!original[i]) continue;
    const std::size_t to = *original[i];
    const auto number = static_cast<std::uint32_t>(firstNumber + i);
    links[i].replyTo = static_cast<std::uint32_t>(firstNumber + to);
    // With firstNumber 101 and indexes 1 and 2 both answering index 0, reply1st of index 0 becomes
    // 102 and replyNext of index 1 becomes 103.
    if (lastReply[to]) {
      links[*lastReply[to]].replyNext = number;
    } else {
      links[to].reply1st = number;
    }
    lastReply[to] = i;
  }
  return links;
}

}  // namespace tolvex
