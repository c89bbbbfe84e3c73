/*
 * Checks the path from dialog text to the game's phoneme codes in eight languages. WordToSounds
 * reads one word by the spelling rules and irregular words of its language; ReadDialogText takes a
 * whole line, settles the language, splits the words, spells out numbers and signs, and gathers
 * characters it does not know into a single warning. The expected readings are written either as
 * bare codes or as phone names that Codes turns into the same codes, so both kinds of list are
 * compared through CodesOf. The later tests cover the helpers under that path: language detection,
 * number words, case folding, UTF-8 and language names.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "analysis/uAlignedLipSync.h"
#include "analysis/uLanguageRules.h"
#include "analysis/uLanguageTables.h"
#include "analysis/uTextFolding.h"

using namespace quorvane;

namespace {

// Keeps the Code of each sound and drops whatever else a TSpeechSound holds, so the comparisons
// look at which sounds there are and in what order, and at nothing more.
std::vector<int> CodesOf(const std::vector<TSpeechSound>& Sounds) {
    std::vector<int> Out;
    for (const auto& S : Sounds) Out.push_back(S.Code);
    return Out;
}

// One word with its phoneme codes in speaking order: "map" is 32, 5, 17, which are M, AE and P in
// the table inside Codes.
struct TWordCodes {
    const char* Word;
    std::vector<int> Codes;
};

// A broad list of English words and their readings, taken down when the rules
// became tables and brought up to date as the spelling rules grew; every rule
// is exercised by at least one of these words. It holds regular spellings:
// words the rules cannot read are in the irregular-word table (kWords below).
const TWordCodes kEnglishPinned[] = {
    {"a", {12}},
    {"the", {26, 12}},
    {"of", {12, 24}},
    {"to", {19, 9}},
    {"you", {37, 9}},
    {"i", {14}},
    {"is", {2, 28}},
    {"was", {36, 11, 28}},
    {"are", {6, 38}},
    {"were", {36, 11}},
    {"my", {32, 14}},
    {"by", {18, 14}},
    {"do", {20, 9}},
    {"be", {18, 1}},
    {"he", {31, 1}},
    {"we", {36, 1}},
    {"me", {32, 1}},
    {"she", {29, 1}},
    {"no", {33, 8}},
    {"go", {22, 8}},
    {"so", {27, 8}},
    {"one", {36, 11, 33}},
    {"your", {37, 10, 38}},
    {"our", {15, 38}},
    {"have", {31, 5, 24}},
    {"said", {27, 4, 20}},
    {"some", {27, 11, 32}},
    {"come", {21, 11, 32}},
    {"done", {20, 11, 33}},
    {"gone", {22, 10, 33}},
    {"been", {18, 2, 33}},
    {"there", {26, 4, 38}},
    {"where", {36, 4, 38}},
    {"what", {36, 11, 19}},
    {"who", {31, 9}},
    {"all", {10, 35}},
    {"many", {32, 4, 33, 1}},
    {"any", {4, 33, 1}},
    {"eye", {14}},
    {"people", {17, 1, 17, 12, 35}},
    {"through", {25, 38, 9}},
    {"though", {26, 8}},
    {"again", {12, 22, 4, 33}},
    {"does", {20, 11, 28}},
    {"into", {2, 33, 19, 9}},
    {"and", {12, 33, 20}},
    {"an", {12, 33}},
    {"for", {23, 11}},
    {"from", {23, 38, 11, 32}},
    {"or", {10, 38}},
    {"his", {31, 2, 28}},
    {"has", {31, 5, 28}},
    {"as", {5, 28}},
    {"they", {26, 3}},
    {"their", {26, 4, 38}},
    {"this", {26, 2, 27}},
    {"that", {26, 5, 19}},
    {"then", {26, 4, 33}},
    {"them", {26, 4, 32}},
    {"these", {26, 4, 27}},
    {"those", {26, 8, 27}},
    {"than", {26, 5, 33}},
    {"thus", {26, 11, 27}},
    {"thee", {26, 1}},
    {"thy", {26, 1}},
    {"thou", {26, 15}},
    {"with", {36, 2, 26}},
    {"map", {32, 5, 17}},
    {"five", {23, 14, 24}},
    {"made", {32, 3, 20}},
    {"ship", {29, 2, 17}},
    {"boot", {18, 9, 19}},
    {"thin", {25, 2, 33}},
    {"think", {25, 2, 33, 21}},
    {"thing", {25, 2, 34}},
    {"thank", {25, 5, 33, 21}},
    {"bath", {18, 5, 25}},
    {"both", {18, 6, 25}},
    {"path", {17, 5, 25}},
    {"teeth", {19, 1, 25}},
    {"mouth", {32, 15, 25}},
    {"knock", {33, 6, 21}},
    {"know", {33, 8}},
    {"knife", {33, 14, 23}},
    {"write", {38, 14, 19}},
    {"wrong", {38, 6, 34}},
    {"lamb", {35, 5, 32}},
    {"climb", {21, 35, 2, 32}},
    {"thumb", {25, 11, 32}},
    {"comb", {21, 6, 32}},
    {"bomb", {18, 6, 32}},
    {"bell", {18, 4, 35}},
    {"hill", {31, 2, 35}},
    {"dogs", {20, 6, 22, 28}},
    {"cats", {21, 5, 19, 27}},
    {"city", {27, 2, 19, 1}},
    {"garden", {22, 6, 38, 20, 12, 33}},
    {"water", {36, 5, 19, 11}},
    {"chip", {39, 2, 17}},
    {"remember", {38, 12, 32, 4, 32, 18, 11}},
    {"vault", {24, 10, 35, 19}},
    {"dweller", {20, 36, 4, 35, 11}},
    {"overseer", {6, 24, 11, 27, 1, 38}},
    {"wasteland", {36, 5, 27, 19, 12, 35, 12, 33, 20}},
    {"radiation", {38, 5, 20, 12, 3, 29, 12, 33}},
    {"mutant", {32, 11, 19, 12, 33, 19}},
    {"brotherhood", {18, 38, 6, 25, 11, 31, 9, 20}},
    {"steel", {27, 19, 1, 35}},
    {"enclave", {12, 33, 21, 35, 3, 24}},
    {"desert", {20, 12, 27, 11, 19}},
    {"caravan", {21, 5, 38, 12, 24, 12, 33}},
    {"match", {32, 5, 39}},
    {"catch", {21, 5, 39}},
    {"witch", {36, 2, 39}},
    {"judge", {40, 11, 40}},
    {"bridge", {18, 38, 2, 40}},
    {"edge", {4, 40}},
    {"light", {35, 14, 19}},
    {"night", {33, 14, 19}},
    {"high", {31, 14}},
    {"might", {32, 14, 19}},
    {"fight", {23, 14, 19}},
    {"right", {38, 14, 19}},
    {"sight", {27, 14, 19}},
    {"tough", {19, 10}},
    {"rough", {38, 10}},
    {"cough", {21, 10}},
    {"bought", {18, 10, 19}},
    {"thought", {25, 10, 19}},
    {"enough", {12, 33, 10}},
    {"church", {39, 11, 39}},
    {"cheese", {39, 1, 27}},
    {"chair", {39, 3, 38}},
    {"shoe", {29, 6}},
    {"shadow", {29, 5, 20, 8}},
    {"fish", {23, 2, 29}},
    {"wish", {36, 2, 29}},
    {"phone", {23, 8, 33}},
    {"photo", {23, 8, 19, 8}},
    {"graph", {22, 38, 5, 23}},
    {"whale", {36, 3, 35}},
    {"white", {36, 14, 19}},
    {"when", {36, 4, 33}},
    {"which", {36, 2, 39}},
    {"why", {36, 1}},
    {"wheel", {36, 1, 35}},
    {"back", {18, 5, 21}},
    {"black", {18, 35, 5, 21}},
    {"quick", {21, 36, 2, 21}},
    {"quest", {21, 36, 4, 27, 19}},
    {"queen", {21, 36, 1, 33}},
    {"quiet", {21, 36, 1, 19}},
    {"question", {21, 36, 4, 27, 39, 12, 33}},
    {"ring", {38, 2, 34}},
    {"sing", {27, 2, 34}},
    {"long", {35, 6, 34}},
    {"song", {27, 6, 34}},
    {"king", {21, 2, 34}},
    {"finger", {23, 2, 34, 11}},
    {"hunger", {31, 11, 34, 11}},
    {"ghost", {22, 6, 27, 19}},
    {"ghoul", {22, 15, 35}},
    {"laugh", {35, 10}},
    {"daughter", {20, 10, 19, 11}},
    {"eight", {3, 19}},
    {"weight", {36, 3, 19}},
    {"see", {27, 1}},
    {"tree", {19, 38, 1}},
    {"meet", {32, 1, 19}},
    {"eat", {1, 19}},
    {"sea", {27, 1}},
    {"read", {38, 1, 20}},
    {"field", {23, 1, 35, 20}},
    {"piece", {17, 1, 27}},
    {"believe", {18, 12, 35, 1, 24}},
    {"key", {21, 1}},
    {"keys", {21, 3, 27}},
    {"money", {32, 8, 33, 1}},
    {"honey", {31, 8, 33, 1}},
    {"obey", {8, 18, 1}},
    {"moon", {32, 9, 33}},
    {"food", {23, 9, 20}},
    {"good", {22, 9, 20}},
    {"book", {18, 9, 21}},
    {"look", {35, 9, 21}},
    {"out", {15, 19}},
    {"house", {31, 15, 27}},
    {"about", {12, 18, 15, 19}},
    {"loud", {35, 15, 20}},
    {"cow", {21, 8}},
    {"now", {33, 8}},
    {"how", {31, 8}},
    {"town", {19, 15, 33}},
    {"brown", {18, 38, 15, 33}},
    {"show", {29, 8}},
    {"snow", {27, 33, 8}},
    {"slow", {27, 35, 8}},
    {"grow", {22, 38, 8}},
    {"low", {35, 8}},
    {"rain", {38, 3, 33}},
    {"day", {20, 3}},
    {"say", {27, 3}},
    {"way", {36, 3}},
    {"play", {17, 35, 3}},
    {"main", {32, 3, 33}},
    {"wait", {36, 3, 19}},
    {"vein", {24, 3, 33}},
    {"boat", {18, 8, 19}},
    {"road", {38, 8, 20}},
    {"coat", {21, 8, 19}},
    {"toil", {19, 10, 1, 35}},
    {"boy", {18, 10, 1}},
    {"joy", {40, 10, 1}},
    {"coin", {21, 10, 1, 33}},
    {"enjoy", {12, 33, 40, 10, 1}},
    {"sauce", {27, 10, 27}},
    {"because", {18, 12, 21, 10, 27}},
    {"saw", {27, 10}},
    {"law", {35, 10}},
    {"draw", {20, 38, 10}},
    {"awful", {10, 23, 12, 35}},
    {"new", {33, 9}},
    {"few", {23, 9}},
    {"drew", {20, 38, 9}},
    {"chew", {39, 9}},
    {"her", {31, 11}},
    {"sir", {27, 11}},
    {"fur", {23, 11}},
    {"hurt", {31, 11, 19}},
    {"bird", {18, 11, 20}},
    {"first", {23, 11, 27, 19}},
    {"turn", {19, 11, 33}},
    {"term", {19, 11, 32}},
    {"nerve", {33, 11, 24}},
    {"service", {27, 11, 24, 14, 27}},
    {"very", {24, 4, 38, 1}},
    {"merit", {32, 4, 38, 12, 19}},
    {"iron", {2, 38, 12, 33}},
    {"hero", {31, 4, 38, 8}},
    {"car", {21, 6, 38}},
    {"far", {23, 6, 38}},
    {"star", {27, 19, 6, 38}},
    {"part", {17, 6, 38, 19}},
    {"hard", {31, 6, 38, 20}},
    {"start", {27, 19, 6, 38, 19}},
    {"arm", {6, 38, 32}},
    {"army", {12, 38, 32, 1}},
    {"carry", {21, 6, 38, 38, 1}},
    {"marry", {32, 6, 38, 38, 1}},
    {"sorry", {27, 10, 38, 38, 1}},
    {"more", {32, 8, 38}},
    {"morning", {32, 10, 38, 33, 12, 34}},
    {"north", {33, 10, 38, 25}},
    {"story", {27, 19, 6, 38, 1}},
    {"orange", {6, 38, 12, 34}},
    {"ball", {18, 10, 35}},
    {"call", {21, 10, 35}},
    {"tall", {19, 10, 35}},
    {"walk", {36, 10, 35, 21}},
    {"talk", {19, 10, 35, 21}},
    {"chalk", {39, 10, 35, 21}},
    {"also", {12, 35, 27, 8}},
    {"salt", {27, 5, 35, 19}},
    {"always", {12, 35, 36, 3, 27}},
    {"small", {27, 32, 10, 35}},
    {"bottle", {18, 6, 19, 35}},
    {"little", {35, 2, 19, 35}},
    {"middle", {32, 2, 20, 35}},
    {"apple", {5, 17, 35}},
    {"happy", {31, 5, 17, 1}},
    {"sunny", {27, 11, 33, 1}},
    {"running", {38, 11, 33, 12, 34}},
    {"sitting", {27, 2, 19, 12, 34}},
    {"hello", {31, 4, 35, 8}},
    {"letter", {35, 4, 19, 11}},
    {"better", {18, 12, 19, 11}},
    {"summer", {27, 11, 32, 11}},
    {"dinner", {20, 2, 33, 11}},
    {"bake", {18, 3, 21}},
    {"cake", {21, 3, 21}},
    {"take", {19, 3, 21}},
    {"make", {32, 3, 21}},
    {"name", {33, 3, 32}},
    {"game", {22, 3, 32}},
    {"same", {27, 3, 32}},
    {"late", {35, 3, 19}},
    {"gate", {22, 3, 19}},
    {"case", {21, 3, 27}},
    {"bike", {18, 14, 21}},
    {"like", {35, 14, 21}},
    {"time", {19, 14, 32}},
    {"line", {35, 14, 33}},
    {"fine", {23, 14, 33}},
    {"mine", {32, 14, 33}},
    {"ride", {38, 14, 20}},
    {"side", {27, 14, 20}},
    {"wife", {36, 14, 23}},
    {"life", {35, 14, 23}},
    {"home", {31, 8, 32}},
    {"hope", {31, 8, 17}},
    {"rope", {38, 8, 17}},
    {"note", {33, 8, 19}},
    {"code", {21, 8, 20}},
    {"bone", {18, 8, 33}},
    {"stone", {27, 19, 8, 33}},
    {"alone", {12, 35, 8, 33}},
    {"cute", {21, 9, 19}},
    {"tune", {19, 9, 33}},
    {"rule", {38, 9, 35}},
    {"use", {9, 27}},
    {"fuse", {23, 9, 27}},
    {"mule", {32, 9, 35}},
    {"bad", {18, 5, 20}},
    {"cat", {21, 5, 19}},
    {"hat", {31, 5, 19}},
    {"man", {32, 5, 33}},
    {"can", {21, 5, 33}},
    {"plan", {17, 35, 5, 33}},
    {"fast", {23, 5, 27, 19}},
    {"last", {35, 5, 27, 19}},
    {"glass", {22, 35, 5, 27}},
    {"ask", {5, 27, 21}},
    {"bed", {18, 4, 20}},
    {"red", {38, 4, 20}},
    {"get", {22, 4, 19}},
    {"let", {35, 4, 19}},
    {"pet", {17, 4, 19}},
    {"yes", {37, 4, 27}},
    {"men", {32, 4, 33}},
    {"ten", {19, 4, 33}},
    {"well", {36, 4, 35}},
    {"big", {18, 2, 22}},
    {"pig", {17, 2, 22}},
    {"sit", {27, 2, 19}},
    {"hit", {31, 2, 19}},
    {"fit", {23, 2, 19}},
    {"win", {36, 2, 33}},
    {"it", {2, 19}},
    {"if", {2, 23}},
    {"in", {2, 33}},
    {"dog", {20, 6, 22}},
    {"hot", {31, 6, 19}},
    {"not", {33, 6, 19}},
    {"got", {22, 6, 19}},
    {"top", {19, 6, 17}},
    {"stop", {27, 19, 6, 17}},
    {"box", {18, 6, 21, 27}},
    {"fox", {23, 6, 21, 27}},
    {"lot", {35, 6, 19}},
    {"bus", {18, 11, 27}},
    {"cup", {21, 11, 17}},
    {"fun", {23, 11, 33}},
    {"run", {38, 11, 33}},
    {"sun", {27, 11, 33}},
    {"up", {11, 17}},
    {"us", {11, 27}},
    {"much", {32, 11, 39}},
    {"such", {27, 11, 39}},
    {"cut", {21, 11, 19}},
    {"but", {18, 11, 19}},
    {"cent", {27, 4, 33, 19}},
    {"ice", {14, 27}},
    {"nice", {33, 14, 27}},
    {"face", {23, 3, 27}},
    {"place", {17, 35, 3, 27}},
    {"race", {38, 3, 27}},
    {"circle", {27, 11, 21, 35}},
    {"cycle", {27, 2, 21, 35}},
    {"civil", {27, 2, 24, 12, 35}},
    {"cancel", {21, 5, 33, 27, 12, 35}},
    {"gem", {22, 4, 32}},
    {"giant", {22, 2, 12, 33, 19}},
    {"page", {17, 3, 40}},
    {"age", {3, 40}},
    {"huge", {31, 9, 40}},
    {"engine", {12, 34, 14, 33}},
    {"gin", {22, 2, 33}},
    {"ginger", {22, 2, 34, 11}},
    {"give", {22, 14, 24}},
    {"girl", {22, 11, 35}},
    {"yellow", {37, 4, 35, 8}},
    {"young", {37, 15, 34}},
    {"yard", {37, 6, 38, 20}},
    {"year", {37, 1, 38}},
    {"gym", {22, 2, 32}},
    {"myth", {32, 2, 25}},
    {"baby", {18, 5, 18, 1}},
    {"lady", {35, 5, 20, 1}},
    {"try", {19, 38, 1}},
    {"fly", {23, 35, 1}},
    {"sky", {27, 21, 1}},
    {"system", {27, 2, 27, 19, 12, 32}},
    {"fix", {23, 2, 21, 27}},
    {"six", {27, 2, 21, 27}},
    {"next", {33, 4, 21, 27, 19}},
    {"tax", {19, 5, 21, 27}},
    {"exit", {12, 21, 27, 2, 19}},
    {"extra", {12, 21, 27, 19, 38, 12}},
    {"zoo", {28, 9}},
    {"zero", {28, 4, 38, 8}},
    {"buzz", {18, 11, 28}},
    {"jazz", {40, 5, 28}},
    {"size", {27, 14, 28}},
    {"maze", {32, 3, 28}},
    {"lazy", {35, 5, 28, 1}},
    {"jump", {40, 11, 32, 17}},
    {"job", {40, 6, 18}},
    {"just", {40, 11, 27, 19}},
    {"jet", {40, 4, 19}},
    {"gives", {22, 2, 24, 28}},
    {"lives", {35, 2, 24, 28}},
    {"moves", {32, 6, 24, 28}},
    {"loves", {35, 6, 24, 28}},
    {"plays", {17, 35, 3, 27}},
    {"boys", {18, 10, 1, 27}},
    {"calls", {21, 10, 35, 28}},
    {"runs", {38, 11, 33, 28}},
    {"hands", {31, 5, 33, 20, 28}},
    {"kids", {21, 2, 20, 28}},
    {"beds", {18, 4, 20, 28}},
    {"tags", {19, 5, 22, 28}},
    {"asked", {5, 27, 21, 19}},
    {"walked", {36, 10, 35, 21, 19}},
    {"jumped", {40, 11, 32, 17, 19}},
    {"wanted", {36, 5, 33, 19, 12, 20}},
    {"needed", {33, 1, 20, 12, 20}},
    {"played", {17, 35, 3, 20}},
    {"called", {21, 10, 35, 20}},
    {"lived", {35, 2, 24, 20}},
    {"loved", {35, 6, 24, 20}},
    {"named", {33, 5, 32, 20}},
    {"goes", {22, 6, 28}},
    {"horses", {31, 10, 38, 27, 12, 28}},
    {"buses", {18, 11, 27, 12, 28}},
    {"fixes", {23, 2, 21, 27, 12, 28}},
    {"wishes", {36, 2, 29, 12, 28}},
    {"dishes", {20, 2, 29, 12, 28}},
    {"begin", {18, 12, 40, 2, 33}},
    {"become", {18, 12, 21, 8, 32}},
    {"before", {18, 12, 23, 8, 38}},
    {"below", {18, 12, 35, 8}},
    {"behind", {18, 12, 31, 2, 33, 20}},
    {"beyond", {18, 3, 12, 33, 20}},
    {"decide", {20, 12, 27, 14, 20}},
    {"depend", {20, 12, 17, 4, 33, 20}},
    {"return", {38, 12, 19, 11, 33}},
    {"repair", {38, 12, 17, 3, 38}},
    {"remain", {38, 12, 32, 3, 33}},
    {"result", {38, 12, 27, 11, 35, 19}},
    {"above", {12, 18, 8, 24}},
    {"across", {12, 21, 38, 6, 27}},
    {"ahead", {12, 31, 1, 20}},
    {"away", {10, 3}},
    {"awake", {10, 3, 21}},
    {"even", {12, 24, 4, 33}},
    {"every", {12, 24, 4, 38, 1}},
    {"ever", {12, 24, 11}},
    {"unlock", {12, 33, 35, 6, 21}},
    {"until", {12, 33, 19, 2, 35}},
    {"under", {12, 33, 20, 11}},
    {"inside", {12, 33, 27, 14, 20}},
    {"income", {12, 33, 21, 8, 32}},
    {"inform", {12, 33, 23, 10, 38, 32}},
    {"contain", {21, 12, 33, 19, 3, 33}},
    {"control", {21, 12, 33, 19, 38, 6, 35}},
    {"common", {21, 12, 32, 6, 33}},
    {"compare", {21, 12, 32, 17, 3, 38}},
    {"provide", {17, 38, 12, 24, 14, 20}},
    {"protect", {17, 38, 8, 19, 4, 21, 19}},
    {"program", {17, 38, 12, 22, 38, 5, 32}},
    {"nuclear", {33, 11, 21, 35, 1, 38}},
    {"reactor", {38, 1, 21, 19, 10, 38}},
    {"holodisk", {31, 8, 35, 12, 20, 12, 27, 21}},
    {"pistol", {17, 2, 27, 19, 12, 35}},
    {"rifle", {38, 2, 23, 35}},
    {"shotgun", {29, 6, 19, 22, 12, 33}},
    {"ammo", {12, 32, 8}},
    {"stimpak", {27, 19, 2, 32, 17, 12, 21}},
    {"cap", {21, 5, 17}},
    {"caps", {21, 5, 17, 27}},
    {"tec", {19, 4, 21}},
    {"chosen", {39, 8, 27, 12, 33}},
    {"elder", {12, 35, 20, 11}},
    {"ranger", {38, 5, 34, 11}},
    {"junktown", {40, 11, 33, 21, 19, 15, 33}},
    {"shady", {29, 5, 20, 1}},
    {"sands", {27, 5, 33, 20, 28}},
    {"necropolis", {33, 4, 21, 38, 12, 17, 12, 35, 12, 27}},
    {"hub", {31, 11, 18}},
    {"computer", {21, 12, 32, 17, 11, 19, 11}},
    {"terminal", {19, 11, 32, 12, 33, 10, 35}},
    {"robot", {38, 8, 18, 12, 19}},
    {"energy", {12, 33, 11, 22, 1}},
    {"weapon", {36, 1, 17, 12, 33}},
    {"armor", {12, 38, 32, 10, 38}},
    {"leather", {35, 1, 25, 11}},
    {"metal", {32, 4, 19, 10, 35}},
    {"power", {17, 15, 11}},
    {"strength", {27, 19, 38, 4, 34, 25}},
    {"perception", {17, 11, 27, 12, 17, 29, 12, 33}},
    {"endurance", {12, 33, 20, 11, 38, 12, 33, 27}},
    {"charisma", {39, 5, 38, 12, 27, 32, 12}},
    {"intelligence", {12, 33, 19, 4, 35, 12, 40, 12, 33, 27}},
    {"agility", {12, 40, 2, 35, 12, 19, 1}},
    {"luck", {35, 11, 21}},
    {"xylophone", {21, 27, 2, 35, 12, 23, 8, 33}},
    {"tsar", {19, 27, 6, 38}},
    {"often", {6, 23, 19, 12, 33}},
};

// Each word is read twice, without a language and with lgEnglish, so the default of WordToSounds
// has to stay English. A change to a spelling rule shows up here as every word whose reading it
// moved, which makes this the place to look for side effects before a new rule is kept.
TEST(EnglishRules, ReadTheBroadWordList) {
    for (const auto& C : kEnglishPinned) {
        EXPECT_EQ(CodesOf(WordToSounds(C.Word)), C.Codes) << C.Word;
        EXPECT_EQ(CodesOf(WordToSounds(C.Word, lgEnglish)), C.Codes) << C.Word;
    }
}

// The game's phoneme code of each speech sound the tables name; OY glides in two.
std::vector<int> Codes(std::string_view Phones) {
    // The mapping is not one to one. AH and ER share code 11, so a row that expects ER also passes
    // when the rules give AH, and OY puts two codes, 10 and 1, into the result. No name maps to 13
    // or 16. A name may stand in the table only once, because the search below does not stop at
    // its first hit.
    static const std::pair<std::string_view, std::vector<int>> Table[] = {
        {"IY", {1}},  {"IH", {2}},     {"EY", {3}},  {"EH", {4}},  {"AE", {5}},  {"AA", {6}},  {"UH", {7}},
        {"OW", {8}},  {"UW", {9}},     {"AO", {10}}, {"AH", {11}}, {"AX", {12}}, {"AY", {14}}, {"AW", {15}},
        {"ER", {11}}, {"OY", {10, 1}}, {"P", {17}},  {"B", {18}},  {"T", {19}},  {"D", {20}},  {"K", {21}},
        {"G", {22}},  {"F", {23}},     {"V", {24}},  {"TH", {25}}, {"DH", {26}}, {"S", {27}},  {"Z", {28}},
        {"SH", {29}}, {"ZH", {30}},    {"HH", {31}}, {"M", {32}},  {"N", {33}},  {"NG", {34}}, {"L", {35}},
        {"W", {36}},  {"Y", {37}},     {"R", {38}},  {"CH", {39}}, {"JH", {40}},
    };
    std::vector<int> Out;
    size_t I = 0;
    while (I < Phones.size()) {
        size_t J = Phones.find(' ', I);
        // The last name has no space behind it, so it runs to the end of the string.
        if (J == std::string_view::npos) J = Phones.size();
        const std::string_view Name = Phones.substr(I, J - I);
        bool Found = false;
        for (const auto& [N, C] : Table)
            if (N == Name) {
                // Appends the whole list of codes, since a name can stand for more than one.
                Out.insert(Out.end(), C.begin(), C.end());
                Found = true;
            }
        // A misspelt name would otherwise vanish from the expected codes without a word. Two
        // spaces in a row fail here too, as they make an empty name. The check does not stop the
        // loop, so the remaining names are still converted.
        EXPECT_TRUE(Found) << Name;
        I = J + 1;
    }
    return Out;
}

// Phones holds names from the table in Codes, parted by exactly one space. A sound written with
// two names, such as "T S" for the German z, counts as two codes.
struct TLanguageWord {
    TLanguage Language;
    const char* Word;
    const char* Phones;
};

// A row per rule that matters, irregular words included.
const TLanguageWord kWords[] = {
    // English
    {lgEnglish, "focus", "F OW K AX S"},
    {lgEnglish, "open", "OW P AX N"},
    {lgEnglish, "frozen", "F R OW Z AX N"},
    {lgEnglish, "body", "B AA D IY"},
    {lgEnglish, "robe", "R OW B"},
    {lgEnglish, "protect", "P R OW T EH K T"},
    {lgEnglish, "hot", "HH AA T"},
    {lgEnglish, "shadow", "SH AE D OW"},
    {lgEnglish, "wishes", "W IH SH AX Z"},
    {lgEnglish, "boxes", "B AA K S AX Z"},
    {lgEnglish, "wanted", "W AE N T AX D"},
    {lgEnglish, "jumped", "JH AH M P T"},
    {lgEnglish, "crawled", "K R AO L D"},
    {lgEnglish, "dogs", "D AA G Z"},
    {lgEnglish, "nation", "N EY SH AX N"},
    {lgEnglish, "question", "K W EH S CH AX N"},
    {lgEnglish, "picture", "P IH K CH ER"},
    {lgEnglish, "motion", "M OW SH AX N"},
    {lgEnglish, "island", "AY L AX N D"},  // silent letters: irregular words
    {lgEnglish, "listen", "L IH S AX N"},
    {lgEnglish, "castle", "K AE S AX L"},
    {lgEnglish, "yacht", "Y AA T"},
    {lgEnglish, "sword", "S AO R D"},
    {lgEnglish, "answer", "AE N S ER"},
    {lgEnglish, "psalm", "S AA M"},
    // German
    {lgGerman, "Schule", "SH UW L AX"},          // long before one consonant and a vowel
    {lgGerman, "Kino", "K IY N OW"},             // and at the end of a word
    {lgGerman, "Mutter", "M UH T ER"},           // short before two
    {lgGerman, "bekommen", "B AX K AO M AX N"},  // an unstressed prefix
    {lgGerman, "Gebiet", "G AX B IY T"},
    {lgGerman, "geben", "G EY B AX N"},         // no prefix: the stem's long e
    {lgGerman, "wartete", "V AA R T EH T AX"},  // long e only in the first syllable
    {lgGerman, "wir", "V IY R"},
    {lgGerman, "Deutsch", "D OY CH"},
    {lgGerman, "Häuser", "HH OY Z ER"},
    {lgGerman, "weiß", "V AY S"},
    {lgGerman, "Straße", "SH T R AA S AX"},
    {lgGerman, "Spiel", "SH P IY L"},
    {lgGerman, "Wasser", "V AA S ER"},
    {lgGerman, "Stadt", "SH T AA T"},
    {lgGerman, "Tag", "T AA K"},
    {lgGerman, "König", "K ER N IH HH"},
    {lgGerman, "Jahr", "Y AA R"},
    {lgGerman, "Sohn", "Z OW N"},
    {lgGerman, "sechs", "Z EH K S"},
    {lgGerman, "Zeit", "T S AY T"},
    {lgGerman, "Quelle", "K V EH L AX"},
    {lgGerman, "gehen", "G EY AX N"},
    {lgGerman, "Mädchen", "M EH D HH AX N"},
    {lgGerman, "über", "UW B ER"},
    {lgGerman, "nicht", "N IH HH T"},
    // French
    {lgFrench, "chat", "SH AA"},
    {lgFrench, "beaucoup", "B OW K UW"},
    {lgFrench, "maison", "M EH Z AO"},
    {lgFrench, "enfants", "AA F AA"},
    {lgFrench, "parlent", "P AA R L"},
    {lgFrench, "parler", "P AA R L EY"},
    {lgFrench, "nation", "N AA S Y AO"},
    {lgFrench, "fille", "F IY Y"},
    {lgFrench, "garçon", "G AA R S AO"},
    {lgFrench, "agneau", "AA N Y OW"},
    {lgFrench, "je", "ZH AX"},
    {lgFrench, "voir", "V W AA R"},
    {lgFrench, "peu", "P ER"},
    {lgFrench, "été", "EY T EY"},
    {lgFrench, "gens", "ZH AA"},
    {lgFrench, "homme", "AO M"},
    {lgFrench, "est", "EH"},
    {lgFrench, "mille", "M IY L"},
    {lgFrench, "vingt", "V EH"},
    // Spanish
    {lgSpanish, "chico", "CH IY K OW"},
    {lgSpanish, "llama", "Y AA M AA"},
    {lgSpanish, "niño", "N IY N Y OW"},
    {lgSpanish, "perro", "P EY R OW"},
    {lgSpanish, "queso", "K EY S OW"},
    {lgSpanish, "guerra", "G EY R AA"},
    {lgSpanish, "pingüino", "P IY N G W IY N OW"},
    {lgSpanish, "cielo", "TH Y EY L OW"},
    {lgSpanish, "zapato", "TH AA P AA T OW"},
    {lgSpanish, "gente", "HH EY N T EY"},
    {lgSpanish, "jamás", "HH AA M AA S"},
    {lgSpanish, "hablar", "AA B L AA R"},
    {lgSpanish, "vaca", "B AA K AA"},
    {lgSpanish, "nueve", "N W EY B EY"},
    {lgSpanish, "muy", "M UW IY"},
    // Italian
    {lgItalian, "ciao", "CH AA OW"},
    {lgItalian, "cena", "CH EY N AA"},
    {lgItalian, "chiesa", "K Y EY Z AA"},
    {lgItalian, "giorno", "JH OW R N OW"},
    {lgItalian, "ghiaccio", "G Y AA CH OW"},
    {lgItalian, "scena", "SH EY N AA"},
    {lgItalian, "sciopero", "SH OW P EY R OW"},
    {lgItalian, "figlio", "F IY L Y OW"},
    {lgItalian, "gnocchi", "N Y OW K IY"},
    {lgItalian, "pizza", "P IY T S AA"},
    {lgItalian, "quando", "K W AA N D OW"},
    {lgItalian, "uomo", "W OW M OW"},
    {lgItalian, "hotel", "OW T EY L"},
    {lgItalian, "perché", "P EY R K EY"},
    {lgItalian, "però", "P EY R AO"},  // the written accent marks the open vowel
    {lgItalian, "caffè", "K AA F EH"},
    {lgItalian, "gli", "L Y IY"},
    // Polish
    {lgPolish, "szkoła", "SH K AO W AA"},
    {lgPolish, "czas", "CH AA S"},
    {lgPolish, "rzeka", "ZH EH K AA"},
    {lgPolish, "żaba", "ZH AA B AA"},
    {lgPolish, "szczęście", "SH CH EH N SH CH EH"},
    {lgPolish, "dziecko", "JH EH T S K AO"},
    {lgPolish, "niebo", "N Y EH B AO"},
    {lgPolish, "koń", "K AO N Y"},
    {lgPolish, "ząb", "Z AO M B"},
    {lgPolish, "się", "SH EH"},
    {lgPolish, "góra", "G UW R AA"},
    {lgPolish, "woda", "V AO D AA"},
    {lgPolish, "chleb", "HH L EH B"},
    {lgPolish, "ryba", "R IH B AA"},
    // Czech
    {lgCzech, "řeka", "R ZH EH K AA"},
    {lgCzech, "čaj", "CH AA Y"},
    {lgCzech, "šest", "SH EH S T"},
    {lgCzech, "život", "ZH IH V AO T"},
    {lgCzech, "chata", "HH AA T AA"},
    {lgCzech, "děti", "D Y EH T Y IH"},
    {lgCzech, "město", "M N Y EH S T AO"},
    {lgCzech, "věc", "V Y EH T S"},
    {lgCzech, "kůň", "K UW N Y"},
    {lgCzech, "dům", "D UW M"},
    {lgCzech, "ďábel", "D Y AA B EH L"},
    {lgCzech, "mouka", "M OW K AA"},
    {lgCzech, "dobrý", "D AO B R IY"},
    // Russian
    {lgRussian, "привет", "P R IY V EY T"},
    {lgRussian, "ПРИВЕТ", "P R IY V EY T"},
    {lgRussian, "ель", "Y EY L"},
    {lgRussian, "съесть", "S Y EY S T"},
    {lgRussian, "тебя", "T EY B AA"},
    {lgRussian, "юг", "Y UW G"},
    {lgRussian, "ещё", "Y EY SH AO"},
    {lgRussian, "щука", "SH UW K AA"},
    {lgRussian, "цирк", "T S IY R K"},
    {lgRussian, "хорошо", "HH AO R AO SH AO"},
    {lgRussian, "нового", "N AO V AO V AO"},
    {lgRussian, "учиться", "UW CH IY T S AA"},
    {lgRussian, "ванна", "V AA N AA"},
    {lgRussian, "что", "SH T AO"},
    {lgRussian, "khorosho", "HH AO R AO SH AO"},
    {lgRussian, "zhizn", "ZH IY Z N"},
    {lgRussian, "tebya", "T EY B Y AA"},
    {lgRussian, "это", "EH T AO"},  // э is the open e
};

TEST(LanguageRules, WordsReadAsTheGrammarSays) {
    // Words go in as they are written in the list, capitals included: "Schule" and "ПРИВЕТ" show
    // that WordToSounds folds case by itself and does not count on ReadDialogText for it. "Schule"
    // is expected as SH UW L AX, which is 29, 9, 35, 12. The language name in the message tells
    // apart words that occur under several languages, such as "nation" in English and French.
    for (const auto& W : kWords)
        EXPECT_EQ(CodesOf(WordToSounds(W.Word, W.Language)), Codes(W.Phones))
            << LanguageName(W.Language) << ": " << W.Word;
}

TEST(LanguageRules, UpperCaseReadsLikeLowerCase) {
    // Each row is an array of two pairs, the capitals first and the small letters second, both
    // with the same language. The German row has ss on both sides because folding works letter by
    // letter: SS stays two letters and cannot become ß.
    const std::pair<TLanguage, const char*> Cases[][2] = {
        {{lgGerman, "ÄRGER ÜBER STRASSE"}, {lgGerman, "ärger über strasse"}},
        {{lgPolish, "ŁÓDŹ ŻÓŁW"}, {lgPolish, "łódź żółw"}},
        {{lgCzech, "ŘEKA ČAJ ŮL"}, {lgCzech, "řeka čaj ůl"}},
        {{lgFrench, "ÇA ÉTÉ ŒUVRE"}, {lgFrench, "ça été œuvre"}},
        {{lgRussian, "ЁЖИК ЮЛА"}, {lgRussian, "ёжик юла"}},
    };
    // The binding splits the inner array of two, not a pair, so Upper and Lower are each a
    // language with its line.
    for (const auto& [Upper, Lower] : Cases) {
        const TTextReading A = ReadDialogText(Upper.second, Upper.first);
        const TTextReading B = ReadDialogText(Lower.second, Lower.first);
        // Has to be an ASSERT: the loop below runs over the words of A and uses the same index in
        // B.
        ASSERT_EQ(A.Words.size(), B.Words.size()) << Upper.second;
        for (size_t K = 0; K < A.Words.size(); ++K) {
            // The text of a word is reported in its folded form, so it must be equal as well, not
            // only the sounds.
            EXPECT_EQ(A.Words[K].Text, B.Words[K].Text);
            EXPECT_EQ(CodesOf(A.Words[K].Sounds), CodesOf(B.Words[K].Sounds)) << A.Words[K].Text;
        }
        // Capitals such as Ł or Ё belong to the alphabet as much as their small forms do, so they
        // must not be listed as unknown characters.
        EXPECT_TRUE(A.Warnings.empty()) << Upper.second;
    }
}

// Every letter of a language's alphabet is read by some rule (none falls
// through unread), and every table parses.
TEST(LanguageRules, EveryLetterOfEveryAlphabetHasARule) {
    for (const TLanguage L : kLanguages) {
        // lgAuto is a request to detect the language rather than a language with spelling rules,
        // so it has no alphabet to check.
        if (L == lgAuto) continue;
        const TLanguageTable& T = TableFor(L);
        // Catches a table filed under the wrong language, which would otherwise pass the letter
        // checks with an alphabet and rules that agree with each other.
        EXPECT_EQ(T.Language, L);
        for (const char32_t Letter : DecodeText(T.Alphabet)) {
            // Set by the first rule that can start at this letter. Only the first character of
            // Match is compared, so a rule for a group of letters counts for the letter it begins
            // with, and whatever surroundings a rule asks for are not looked at.
            bool Covered = false;
            for (const TSpellingRule& R : T.Rules) {
                const std::u32string Match = DecodeText(R.Match);
                // A capital C at the start of Match is a class, not a letter: it stands for any
                // letter that is not listed in T.Vowels. A consonant can therefore be covered by
                // such a rule alone, while a vowel needs a rule that begins with the vowel itself.
                // The view over the decoded vowels is used within this one expression because the
                // string behind it is a temporary that ends with it; kept in a variable, the view
                // would dangle.
                Covered = Covered || (!Match.empty() &&
                                      (Match[0] == Letter ||
                                       (Match[0] == U'C' && std::u32string_view(DecodeText(T.Vowels)).find(Letter) ==
                                                                std::u32string_view::npos)));
            }
            // The letter is turned back into UTF-8 for the message, as a char32_t would not print
            // as a character.
            EXPECT_TRUE(Covered) << LanguageName(L) << ": " << EncodeUtf8(std::u32string(1, Letter));
        }
        // Reads the whole alphabet as if it were one word. The reading means nothing, but it takes
        // the rules through all the letters of the language in one call and must bring out some
        // sound.
        EXPECT_FALSE(WordToSounds(T.Alphabet, L).empty());
    }
}

// Follows a line with letters that have a near relation, é and Ø, and with signs that have none.
// The former are read by their base letters, the latter are left out, and both kinds go into the
// same warning.
TEST(ReadDialogText, UnknownCharactersFallBackAndAreListedOnce) {
    // The escapes are the UTF-8 bytes of ☺ and 中. A hex escape runs on over every hex digit that
    // follows, so the space and the exclamation mark after them also end the escapes.
    const TTextReading R = ReadDialogText("Café au lait, Øre, café \xE2\x98\xBA \xE4\xB8\xAD!", lgEnglish);
    ASSERT_EQ(R.Warnings.size(), 1u);
    // Entries come in order of first appearance and each character is named once, although é
    // occurs in two words. Ø is listed as ø, so the characters are folded before they are noted
    // down.
    EXPECT_EQ(R.Warnings[0],
              "Unknown characters in the dialog text for English: \"é\" (read as \"e\"), \"ø\" (read as \"o\"), "
              "\"☺\" (skipped), \"中\" (skipped).");
    // The words are cafe, au, lait, ore and cafe. The two signs at the end are skipped and leave
    // no empty words behind.
    ASSERT_EQ(R.Words.size(), 5u);
    EXPECT_EQ(R.Words[0].Text, "cafe");
    // The replaced letter must leave no trace in the reading: the word sounds exactly like one
    // typed without the accent.
    EXPECT_EQ(CodesOf(R.Words[0].Sounds), CodesOf(WordToSounds("cafe")));
    EXPECT_EQ(R.Words[3].Text, "ore");
    EXPECT_TRUE(R.Words[4].PauseAfter);  // the symbols part words, the ! still pauses
    // The language's own letters are no strangers.
    EXPECT_TRUE(ReadDialogText("Café crème, garçon!", lgFrench).Warnings.empty());
    // Russian letters in an English line are read by their transliteration.
    const TTextReading Mixed = ReadDialogText("Say да", lgEnglish);
    // The Cyrillic word is kept as a word of its own and not dropped, since both its letters have
    // a Latin reading.
    ASSERT_EQ(Mixed.Words.size(), 2u);
    EXPECT_EQ(Mixed.Words[1].Text, "da");
    // Being readable does not make a letter known: д and а get sounds but are still reported,
    // because they are not part of the English alphabet.
    ASSERT_EQ(Mixed.Warnings.size(), 1u);
    EXPECT_EQ(Mixed.Warnings[0],
              "Unknown characters in the dialog text for English: \"д\" (read as \"d\"), \"а\" (read as \"a\").");
}

TEST(ReadDialogText, PlainTextWarnsAboutNothing) {
    for (const auto& [Language, Line] : std::vector<std::pair<TLanguage, const char*>>{
             {lgEnglish, "\"Well,\" he said -- (quietly) -- \u201cit's 5 o'clock.\u201d"},
             {lgSpanish, "¿Qué tal? ¡Muy bien!"},
             {lgRussian, "«Привет» — сказал он…"},
             {lgGerman, "„Grüß Gott“, sagte sie."}})
        EXPECT_TRUE(ReadDialogText(Line, Language).Warnings.empty()) << Line;
}

// Whatever bytes a text file holds, the reader gives words with sounds and at
// most one warning.
TEST(ReadDialogText, ArbitraryBytesNeverBreakTheReader) {
    // The fixed seed repeats the same texts on each run with the same standard library, so a
    // failure can be run again. The distributions may draw other numbers under another library.
    std::mt19937 Rng(7);
    // Both ends of a distribution are included, so zero bytes and empty texts can come up. The
    // type is int because uniform_int_distribution does not accept character types.
    std::uniform_int_distribution<int> Byte(0, 255), Length(0, 48);
    for (int Round = 0; Round < 400; ++Round) {
        std::string Text;
        // The length is drawn once, in the loop's first clause; K then only counts down. Zero
        // bytes are pushed like any other and do not end the std::string.
        for (int K = Length(Rng); K > 0; --K) Text.push_back(static_cast<char>(Byte(Rng)));
        for (const TLanguage L : kLanguages) {
            const TTextReading R = ReadDialogText(Text, L);
            // lgAuto is among the requests tried here, so the result has to name the language that
            // was actually used, even for a text that gives no clue.
            EXPECT_NE(R.Language, lgAuto);
            // However many strange characters a text holds, they are gathered into one message,
            // not one message each.
            EXPECT_LE(R.Warnings.size(), 1u);
            for (const auto& W : R.Words) {
                // A caller can rely on this: a stretch of text that yields no sound does not
                // become a word at all.
                EXPECT_FALSE(W.Sounds.empty());
                // The text of a word is valid UTF-8 even when the bytes it was read from were not.
                EXPECT_TRUE(IsValidUtf8(W.Text));
            }
        }
    }
}

// In UTF-8 the byte 0xE9 would begin a sequence of three bytes, but here a space follows it, so
// the line as a whole fails as UTF-8 and the 8-bit reading is used. The expected words hold only
// where the code page has é at 0xE9 and è at 0xE8.
TEST(ReadDialogText, TextInTheAnsiCodePageIsRead) {
    // "Café" in Windows-1252: not UTF-8, so taken as the system's 8-bit code page.
    const TTextReading R = ReadDialogText("Caf\xE9 cr\xE8me", lgFrench);
    ASSERT_EQ(R.Words.size(), 2u);
    // The words come out in UTF-8, whichever encoding the line came in.
    EXPECT_EQ(R.Words[0].Text, "café");
    EXPECT_EQ(R.Words[1].Text, "crème");
    // The decoded é and è are letters of French, so the switch of encoding itself must not lead to
    // a warning either.
    EXPECT_TRUE(R.Warnings.empty());
}

// A line of dialog and the language that DetectLanguage has to find in it.
struct TDetectCase {
    const char* Line;
    TLanguage Expected;
};

TEST(DetectLanguage, FromScriptLettersAndShortWords) {
    // The rows cover the different kinds of evidence. Cyrillic settles Russian even with "Chosen
    // One" in the middle, and letters such as ł or ě point to one language. Elsewhere short words
    // must decide, as in "Non so che cosa vuoi", which has no accents at all. Text without
    // letters, empty or digits only, falls back to English. When weights or word lists are tuned,
    // the short lines near the end have the least evidence to spare.
    const TDetectCase Cases[] = {
        {"War never changes.", lgEnglish},
        {"I need the water chip, and you will bring it to me.", lgEnglish},
        {"", lgEnglish},
        {"12345 !!!", lgEnglish},
        {"Война никогда не меняется.", lgRussian},
        {"Привет, Chosen One, как у тебя дела?", lgRussian},
        {"Der Krieg ändert sich nie.", lgGerman},
        {"Ich bin hier, und du bist nicht da.", lgGerman},
        {"Die Straße ist lang.", lgGerman},
        {"La guerre ne change jamais.", lgFrench},
        {"C'est un garçon très sympa.", lgFrench},
        {"Je ne sais pas, mais nous sommes là.", lgFrench},
        {"¿Dónde está el chip de agua?", lgSpanish},
        {"La guerra nunca cambia, pero el niño no lo sabe.", lgSpanish},
        {"La guerra non cambia mai, e questo è vero.", lgItalian},
        {"Non so che cosa vuoi, ma sono qui per te.", lgItalian},
        {"Wojna nigdy się nie zmienia.", lgPolish},
        {"Gdzie jest żółw? Tak, to jest ten.", lgPolish},
        {"Válka se nikdy nemění.", lgCzech},
        {"Dobrý den, jak se máte? Děkuji, jsem tady.", lgCzech},
        // short lines: a few words, accents beyond a to z
        {"Where are you?", lgEnglish},
        {"Aquí hay agua.", lgSpanish},
        {"Buenos días.", lgSpanish},
        {"Grazie mille.", lgItalian},
        {"Andiamo in città.", lgItalian},
        {"Mám hlad.", lgCzech},
        {"Dobré ráno.", lgCzech},
        {"Wo bist du?", lgGerman},
        {"Salut, mon ami.", lgFrench},
        {"Jestem głodny.", lgPolish},
        {"È molto tardi.", lgItalian},  // a word of one letter, not the French è
        {"¡Ayuda!", lgSpanish},         // marks that are no letters
        {"Sin agua, este pueblo muere.", lgSpanish},
        {"Senza il mio fucile.", lgItalian},  // il is French too
        {"Bez vody tam ten kluk nepojede.", lgCzech},
    };
    // Compares names instead of the enum values, so a failure shows which language was found and
    // not just a number.
    for (const auto& C : Cases) EXPECT_EQ(LanguageName(DetectLanguage(C.Line)), LanguageName(C.Expected)) << C.Line;
    // With lgAuto the reading carries the detected language, not the request, so the caller learns
    // which rules were applied.
    EXPECT_EQ(ReadDialogText("Der Krieg ändert sich nie.", lgAuto).Language, lgGerman);
    EXPECT_EQ(ReadDialogText("Der Krieg ändert sich nie.", lgFrench).Language, lgFrench);  // a choice is kept
}

// A number and its full spelling in one language, with the spaces and hyphens that NumberToWords
// puts between the parts.
struct TNumberCase {
    TLanguage Language;
    uint64_t Number;
    const char* Words;
};

TEST(NumberToWords, WholeNumbersInEachLanguage) {
    // The rows sit where the grammar changes. French 80 is "quatre-vingts", but the s goes in 99,
    // and "cents" in 200 becomes "cent" in 1984. Polish counts 2000 with "tysiące" and 5000 with
    // "tysięcy", and 12000 takes the second form despite its final 2. Russian 21000 has the
    // feminine "одна" and the singular "тысяча". English 20000 is still read as a number, while
    // 1234567 is read digit by digit.
    const TNumberCase Cases[] = {
        {lgEnglish, 0, "zero"},
        {lgEnglish, 13, "thirteen"},
        {lgEnglish, 42, "forty two"},
        {lgEnglish, 100, "one hundred"},
        {lgEnglish, 1999, "one thousand nine hundred ninety nine"},
        {lgEnglish, 9999, "nine thousand nine hundred ninety nine"},
        {lgEnglish, 20000, "twenty thousand"},
        {lgEnglish, 1234567, "one two three four five six seven"},
        {lgGerman, 1, "eins"},
        {lgGerman, 21, "einundzwanzig"},
        {lgGerman, 101, "einhunderteins"},
        {lgGerman, 1999, "eintausendneunhundertneunundneunzig"},
        {lgGerman, 3000, "dreitausend"},
        {lgFrench, 21, "vingt et un"},
        {lgFrench, 71, "soixante et onze"},
        {lgFrench, 80, "quatre-vingts"},
        {lgFrench, 99, "quatre-vingt-dix-neuf"},
        {lgFrench, 200, "deux cents"},
        {lgFrench, 1984, "mille neuf cent quatre-vingt-quatre"},
        {lgFrench, 2000, "deux mille"},
        {lgSpanish, 16, "dieciséis"},
        {lgSpanish, 21, "veintiuno"},
        {lgSpanish, 35, "treinta y cinco"},
        {lgSpanish, 100, "cien"},
        {lgSpanish, 101, "ciento uno"},
        {lgSpanish, 500, "quinientos"},
        {lgSpanish, 1999, "mil novecientos noventa y nueve"},
        {lgSpanish, 2024, "dos mil veinticuatro"},
        {lgItalian, 21, "ventuno"},
        {lgItalian, 28, "ventotto"},
        {lgItalian, 33, "trentatré"},
        {lgItalian, 100, "cento"},
        {lgItalian, 1000, "mille"},
        {lgItalian, 1993, "millenovecentonovantatré"},
        {lgItalian, 2000, "duemila"},
        {lgPolish, 5, "pięć"},
        {lgPolish, 22, "dwadzieścia dwa"},
        {lgPolish, 1000, "tysiąc"},
        {lgPolish, 1999, "tysiąc dziewięćset dziewięćdziesiąt dziewięć"},
        {lgPolish, 2000, "dwa tysiące"},
        {lgPolish, 5000, "pięć tysięcy"},
        {lgPolish, 12000, "dwanaście tysięcy"},
        {lgCzech, 1, "jedna"},
        {lgCzech, 21, "dvacet jedna"},
        {lgCzech, 200, "dvě stě"},
        {lgCzech, 1999, "tisíc devět set devadesát devět"},
        {lgCzech, 3000, "tři tisíce"},
        {lgCzech, 5000, "pět tisíc"},
        {lgRussian, 0, "ноль"},
        {lgRussian, 21, "двадцать один"},
        {lgRussian, 1999, "тысяча девятьсот девяносто девять"},
        {lgRussian, 2000, "две тысячи"},
        {lgRussian, 5000, "пять тысяч"},
        {lgRussian, 11000, "одиннадцать тысяч"},
        {lgRussian, 21000, "двадцать одна тысяча"},
    };
    // The spelling must match to the letter, so a hyphen in place of a space, or a missing accent,
    // fails just as a wrong word does.
    for (const auto& C : Cases)
        EXPECT_EQ(NumberToWords(C.Number, C.Language), C.Words) << LanguageName(C.Language) << " " << C.Number;
}

// Numbers go through the same splitting into words as typed text. French 80 is spelled
// "quatre-vingts" by NumberToWords, yet arrives here as two words, and the percent sign gives two
// more, "pour" and "cent".
TEST(ReadDialogText, NumbersAndSymbolsAreSpoken) {
    struct TCase {
        TLanguage Language;
        const char* Line;
        std::vector<std::string> Words;
    } Cases[] = {
        {lgEnglish, "50% & 3", {"fifty", "percent", "and", "three"}},
        {lgGerman, "50% & 3", {"fünfzig", "prozent", "und", "drei"}},
        {lgFrench, "80% & 2", {"quatre", "vingts", "pour", "cent", "et", "deux"}},
        {lgSpanish, "50% & 3", {"cincuenta", "por", "ciento", "y", "tres"}},
        {lgItalian, "50% & 3", {"cinquanta", "per", "cento", "e", "tre"}},
        {lgPolish, "50% & 3", {"pięćdziesiąt", "procent", "i", "trzy"}},
        {lgCzech, "50% & 3", {"padesát", "procent", "a", "tři"}},
        {lgRussian, "50% & 3", {"пятьдесят", "процентов", "и", "три"}},
        {lgEnglish, "Vault13", {"vault", "thirteen"}},
        // groups of three digits in each language's way of writing them
        {lgEnglish, "1,000 caps", {"one", "thousand", "caps"}},
        {lgEnglish, "12,5 and 1,2,3", {"twelve", "five", "and", "one", "two", "three"}},
        {lgEnglish, "1.000", {"one", "zero"}},
        {lgGerman, "2.500 Kronkorken", {"zweitausendfünfhundert", "kronkorken"}},
        {lgFrench, "3 000 capsules", {"trois", "mille", "capsules"}},
        {lgFrench, "3\u00A0000", {"trois", "mille"}},
        {lgPolish, "10 20", {"dziesięć", "dwadzieścia"}},
    };
    for (const auto& C : Cases) {
        const TTextReading R = ReadDialogText(C.Line, C.Language);
        // Only the texts are collected, so that one comparison covers the number of words, their
        // order and their spelling, and a failure prints both lists in full.
        std::vector<std::string> Got;
        for (const auto& W : R.Words) Got.push_back(W.Text);
        EXPECT_EQ(Got, C.Words) << LanguageName(C.Language);
        // Digits, separators, % and & are not letters of any alphabet, but they must not be
        // reported as unknown.
        EXPECT_TRUE(R.Warnings.empty()) << LanguageName(C.Language);
        // Spelled-out numbers and signs must be readable by the rules of their own language, or
        // they would be words that make no sound.
        for (const auto& W : R.Words) EXPECT_FALSE(W.Sounds.empty()) << W.Text;
    }
}

TEST(TextFolding, CaseFoldingAndBaseLetters) {
    // The distance between a capital and its small letter varies, so one offset does not fit all.
    // Ä lies 0x20 below ä, Ё lies 0x50 below ё, and Ł and Ř have theirs directly after them,
    // though one code is odd and the other even. Ÿ and ẞ even fold to lower codes. The sign × sits
    // among the Latin capitals but is no letter: adding 0x20 to it would give ÷, so it must stay
    // as it is, like the digit.
    const std::pair<char32_t, char32_t> Folds[] = {
        {U'A', U'a'}, {U'Ä', U'ä'}, {U'Ø', U'ø'}, {U'×', U'×'}, {U'Ł', U'ł'}, {U'Ń', U'ń'}, {U'Ř', U'ř'}, {U'Ů', U'ů'},
        {U'Ž', U'ž'}, {U'Ÿ', U'ÿ'}, {U'Œ', U'œ'}, {U'Я', U'я'}, {U'Ё', U'ё'}, {U'ẞ', U'ß'}, {U'ł', U'ł'}, {U'1', U'1'},
    };
    // The cast prints the code point as a number, as a char32_t is not written to a narrow stream
    // as a character.
    for (const auto& [Upper, Lower] : Folds) EXPECT_EQ(FoldCase(Upper), Lower) << static_cast<uint32_t>(Upper);
    // The result is a string because its length varies: ß and ж give two letters, é gives one, and
    // ь and 中 give none. Ł gives a small l, so capitals are folded on the way.
    const std::pair<char32_t, std::u32string> Bases[] = {
        {U'é', U"e"},  {U'Ł', U"l"},  {U'ř', U"r"}, {U'ů', U"u"}, {U'ß', U"ss"},
        {U'æ', U"ae"}, {U'ж', U"zh"}, {U'ь', U""},  {U'中', U""},
    };
    for (const auto& [Letter, Base] : Bases) EXPECT_EQ(BaseLetters(Letter), Base) << static_cast<uint32_t>(Letter);
    // C3 A9 is the regular two-byte form of é, whereas the lone E9 on the next line is a lead byte
    // with nothing behind it.
    EXPECT_TRUE(IsValidUtf8("plain \xC3\xA9"));
    EXPECT_FALSE(IsValidUtf8("caf\xE9"));
    // The two bytes would decode to 0x2F, the slash, which fits in a single byte. UTF-8 allows
    // only the shortest form, so a decoder that merely joins the bits would wrongly accept this.
    EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));  // overlong
    // Decoding and encoding must undo each other for sequences of one, two and three bytes: plain
    // letters, accented and Cyrillic ones, and the sign at the end.
    EXPECT_EQ(EncodeUtf8(DecodeText("Žluťoučký кот ☺")), "Žluťoučký кот ☺");
}

TEST(Language, CodesAndNames) {
    // The round trip works only while no two languages share a code or a name, and no code equals
    // the name of another. A language added to kLanguages is checked here without further work.
    for (const TLanguage L : kLanguages) {
        EXPECT_EQ(LanguageFromText(LanguageCode(L)), L);
        EXPECT_EQ(LanguageFromText(LanguageName(L)), L);
    }
    // Codes are recognised whatever their case.
    EXPECT_EQ(LanguageFromText("DE"), lgGerman);
    EXPECT_EQ(LanguageCode(lgCzech), "cs");
    EXPECT_EQ(LanguageName(lgRussian), "Russian");
    // Unknown text gives an empty optional instead of some default language, and so does empty
    // text, which leaves the choice of a fallback to the caller.
    EXPECT_FALSE(LanguageFromText("klingon").has_value());
    EXPECT_FALSE(LanguageFromText("").has_value());
}

}  // namespace
