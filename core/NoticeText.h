#pragma once
// The text of a notice in the language in use: language text `id` with its places "%1" to "%9"
// filled by the values given, the first value for "%1". A value goes in as it is: a place written
// inside a value (a path holding "%2") is never filled. A place without a value stays as written.
#include <initializer_list>
#include <string>

#include "platform/TrustedProgram.h"

std::string Hinweistext(int id, std::initializer_list<std::string> werte = {});
// The sentence of a count: text `keiner` for none, `einer` for one, `mehrere` (its "%1" the
// count) for more.
std::string Anzahltext(long anzahl, int keiner, int einer, int mehrere);
// The beginning of text `id` up to its first place ("%1"): what every notice of that text starts
// with, to find one that stands.
std::string Textanfang(int id);
// Why a program or script is not started, in a few words of the language in use.
std::string NichtVertrauenswuerdigText(platform::TrustRefusal grund);
