/*
 * Gives each entry of the sound set a readable name, kept in one compile-time array in which a
 * name's position is its entry number. DefaultSoundNames hands out a reference to that array. The
 * main window's pop-up rows are built from it by putting each entry's three-digit number in front
 * of its name.
 */
#include "app/DefaultSoundNames.h"

namespace zerl {

// The array length is kCC2EntryCount, and the list below has 323 initializers, entries 000 to 322.
// If the constant were larger, the extra elements would be empty views, and the pop-up would get
// rows with a number and nothing after the dash. If it were smaller, compilation would stop with
// too many initializers. Adding or removing a name in the middle shifts every later entry number,
// so an edit must keep exactly one name per entry, in entry order.
const std::array<std::string_view, kCC2EntryCount>& DefaultSoundNames() {
    // Because the array is static and constexpr, it is built at compile time and lives for the
    // whole run. The returned reference and the views inside it, which point at string literals,
    // therefore stay valid, and there is no initialization-order issue even for callers running
    // during static initialization. Names are not unique: 000 to 002 are all "Mouse click" and 042
    // to 047 all "Mortar fire". A name therefore cannot be used to find an entry; only the index
    // identifies it. The trailing comments give each element's index and must be kept in step by
    // hand.
    static constexpr std::array<std::string_view, kCC2EntryCount> kNames = {
        "Mouse click",                            // 000
        "Mouse click",                            // 001
        "Mouse click",                            // 002
        "Error click",                            // 003
        "Unit deployment barp",                   // 004
        "'Begin' drumroll",                       // 005
        "LOS error",                              // 006
        "Background - bird",                      // 007
        "Background - bird",                      // 008
        "Background - bird",                      // 009
        "Background - bird",                      // 010
        "Background - bird",                      // 011
        "Background - bird",                      // 012
        "Background - bird",                      // 013
        "Background - bird",                      // 014
        "Background - dog bark",                  // 015
        "Background - bird",                      // 016
        "Background - cricket",                   // 017
        "Background - owl",                       // 018
        "Background - sheep",                     // 019
        "Background - duck",                      // 020
        "Background - cow",                       // 021
        "Background - bee",                       // 022
        "Background - cockerel",                  // 023
        "Gun",                                    // 024
        "Bang",                                   // 025
        "Small shell hit/fire",                   // 026
        "Medium shell hit/fire",                  // 027
        "Mortar landing",                         // 028
        "Mortar landing",                         // 029
        "Bridge blow-up",                         // 030
        "Tank blow up/big shell fire/hit",        // 031
        "Mortar into water",                      // 032
        "Argghhh",                                // 033
        "Oooooo (bullet)",                        // 034
        "Huh",                                    // 035
        "Argghhh-ehhh",                           // 036
        "Pow",                                    // 037
        "Cough",                                  // 038
        "Oooooo (no bullet)",                     // 039
        "Ohhhhh",                                 // 040
        "Maaaaaa",                                // 041
        "Mortar fire",                            // 042
        "Mortar fire",                            // 043
        "Mortar fire",                            // 044
        "Mortar fire",                            // 045
        "Mortar fire",                            // 046
        "Mortar fire",                            // 047
        "Argh",                                   // 048
        "Tinny oh",                               // 049
        "Tinny argh",                             // 050
        "Urgh",                                   // 051
        "Ooo",                                    // 052
        "Oooo",                                   // 053
        "Argh 2",                                 // 054
        "Yarrrgh",                                // 055
        "Oh",                                     // 056
        "Fisticuff",                              // 057
        "Fisticuff",                              // 058
        "Fisticuff",                              // 059
        "Grenade/smoke throw",                    // 060
        "Grenade/smoke throw",                    // 061
        "Grenade/smoke throw",                    // 062
        "Pistol",                                 // 063
        "Small bang",                             // 064
        "Rifle",                                  // 065
        "Small bang 2",                           // 066
        "Rifle 2",                                // 067
        "Big rifle",                              // 068
        "Bolt rifle",                             // 069
        "Bolt rifle (echo)",                      // 070
        "Bolt rifle (echo) 2",                    // 071
        "Bolt rifle (echo) 3",                    // 072
        "Machine gun 1",                          // 073
        "Machine gun 2",                          // 074
        "Machine gun 3",                          // 075
        "Machine gun 4",                          // 076
        "Machine gun 5",                          // 077
        "Machine gun 6",                          // 078
        "Machine gun 7",                          // 079
        "Big machine gun",                        // 080
        "Big machine gun 2",                      // 081
        "Machine gun 8",                          // 082
        "Machine gun 9",                          // 083
        "Machine gun 10",                         // 084
        "Machine gun 11",                         // 085
        "Ricochet",                               // 086
        "Bang echo",                              // 087
        "Bang 2",                                 // 088
        "Bazooka",                                // 089
        "Tank firing",                            // 090
        "Artillery",                              // 091
        "Deep bang",                              // 092
        "Sudden bang",                            // 093
        "Medium bang",                            // 094
        "Short bang",                             // 095
        "Bang 3",                                 // 096
        "Waiting for connection",                 // 097
        "Connection established",                 // 098
        "Connection aborted",                     // 099
        "Syncronising machines",                  // 100
        "Drum roll (during installation on PC)",  // 101
        "Close Combat 2 Theme",                   // 102
        "Bridge blow 2",                          // 103
        "Machine gun 12",                         // 104
        "Panzerfaust (double)",                   // 105
        "Bang 4",                                 // 106
        "Big machine gun 3",                      // 107
        "Odd bang",                               // 108
        "Very short bang",                        // 109
        "Tank firing 2",                          // 110
        "Bang 5",                                 // 111
        "Ricochet bang",                          // 112
        "Long bang",                              // 113
        "Machine gun 13 (light)",                 // 114
        "Machine gun 14",                         // 115
        "Machine gun 15",                         // 116
        "Rifle 3",                                // 117
        "Gun 2",                                  // 118
        "Flamethrower",                           // 119
        "Large explosion",                        // 120
        "BangBangBang",                           // 121
        "Bang (one of BangBangBang)",             // 122
        "Bang 6",                                 // 123
        "Very quick machine gun",                 // 124
        "Machine gun 16",                         // 125
        "Panzerfaust (single)",                   // 126
        "Anti-tank weapon hit",                   // 127
        "PIAT",                                   // 128
        "Bang 7",                                 // 129
        "Bang 8",                                 // 130
        "Machine gun 17",                         // 131
        "Machine gun 18",                         // 132
        "Machine gun 19",                         // 133
        "Bang 9",                                 // 134
        "Bang 10",                                // 135
        "You lost music",                         // 136
        "Allied victory",                         // 137
        "German victory",                         // 138
        "Cover me (a)",                           // 139
        "Cover me (b)",                           // 140
        "Cover me (g)",                           // 141
        "Cover me (p)",                           // 142
        "Incoming (a)",                           // 143
        "Incoming (b)",                           // 144
        "Incoming (g)",                           // 145
        "Incoming (p)",                           // 146
        "Take cover (a)",                         // 147
        "Take cover (b)",                         // 148
        "Take cover (g)",                         // 149
        "Take cover (p)",                         // 150
        "On your feet soldier (a)",               // 151
        "Pick up your weapon (b)",                // 152
        "On your feet soldier (g)",               // 153
        "On your feet soldier (p)",               // 154
        "On your feet soldier (a)",               // 155
        "Pick up your weapon (b)",                // 156
        "Pick up your weapon (g)",                // 157
        "Picl up your weapon (p)",                // 158
        "The blood (a)",                          // 159
        "The blood (b)",                          // 160
        "The blood (g)",                          // 161
        "The blood (p)",                          // 162
        "Get me out (a)",                         // 163
        "Get me out (b)",                         // 164
        "Get me out (g)",                         // 165
        "Get me out (p)",                         // 166
        "Don't shoot (a)",                        // 167
        "I surrender (b)",                        // 168
        "Don't shoot (g)",                        // 169
        "I surrender (p)",                        // 170
        "Noooooooooooooo (a)",                    // 171
        "Noooooooooooooo (e)",                    // 172
        "Arghhhhh (g)",                           // 173
        "Uh ah (p)",                              // 174
        "Medic (a)",                              // 175
        "Medic (b)",                              // 176
        "Medic (g)",                              // 177
        "Medic (p)",                              // 178
        "Stretcher (a)",                          // 179
        "Stretcher (b)",                          // 180
        "Stretcher (g)",                          // 181
        "Stretcher (p)",                          // 182
        "Sarge (a)",                              // 183
        "Seargent (b)",                           // 184
        "Seargent (g)",                           // 185
        "Seargent (p)",                           // 186
        "Liutenant (a)",                          // 187
        "Liutenant (b)",                          // 188
        "Liutenant (g)",                          // 189
        "Liutenant (p)",                          // 190
        "Don't shoot (a)",                        // 191
        "Don't shoot (b)",                        // 192
        "Don't shoot (g)",                        // 193
        "Don't shoot (p)",                        // 194
        "Sniper (a)",                             // 195
        "Sniper (b)",                             // 196
        "Sniper (g)",                             // 197
        "Sniper (p)",                             // 198
        "Geronimo (a)",                           // 199
        "Argghhhhhhh (b)",                        // 200
        "Yaaaaaaaaaa (g)",                        // 201
        "Argghhhhhhh (p)",                        // 202
        "They got our tanks (a)",                 // 203
        "They got our tanks (b)",                 // 204
        "They got our tanks (g)",                 // 205
        "They got our tanks (p)",                 // 206
        "We need to pull back (a)",               // 207
        "We need to pull back (b)",               // 208
        "We need to pull back (g)",               // 209
        "We need to pull back (p)",               // 210
        "Redeployed (a)",                         // 211
        "Redeployed (b)",                         // 212
        "Redeployed (g)",                         // 213
        "Redeployed (p)",                         // 214
        "We're losing a lot of men (a)",          // 215
        "We're losing a lot of men (b)",          // 216
        "We're losing a lot of men (g)",          // 217
        "We're losing a lot of men (p)",          // 218
        "Team is in position (a)",                // 219
        "In position (b)",                        // 220
        "In position (g)",                        // 221
        "In position (p)",                        // 222
        "Team redeployed (a)",                    // 223
        "Move completed (b)",                     // 224
        "Move completed (g)",                     // 225
        "Move complete (p)",                      // 226
        "Target neutralised (a)",                 // 227
        "Target eliminated (b)",                  // 228
        "Target eliminated (g)",                  // 229
        "Target eliminated (p)",                  // 230
        "Scratch one (a)",                        // 231
        "Scratch one (b)",                        // 232
        "Scratch one (g)",                        // 233
        "Scratch one (p)",                        // 234
        "Nailed him (a)",                         // 235
        "Nailed him (b)",                         // 236
        "Nailed him (g)",                         // 237
        "Nailed him (p)",                         // 238
        "Exiting battle (a)",                     // 239
        "Exiting battle (b)",                     // 240
        "Exiting battle (g)",                     // 241
        "Exiting battle (p)",                     // 242
        "Bugging out (a)",                        // 243
        "Break off (b)",                          // 244
        "Break off (g)",                          // 245
        "Break off (p)",                          // 246
        "Can't go there (a)",                     // 247
        "Can't go there (b)",                     // 248
        "Can't go there (g)",                     // 249
        "Can't go there (p)",                     // 250
        "No ammo (a)",                            // 251
        "No ammo (b)",                            // 252
        "No ammo (g)",                            // 253
        "No ammo (p)",                            // 254
        "Out of range (a)",                       // 255
        "Out of range (b)",                       // 256
        "Out of range (g)",                       // 257
        "Out of range (p)",                       // 258
        "We need to rest (a)",                    // 259
        "We need to rest (b)",                    // 260
        "We need to rest (g)",                    // 261
        "We need to rest (p)",                    // 262
        "You're crazy (a)",                       // 263
        "You're mad (b)",                         // 264
        "You're mad (g)",                         // 265
        "You're crazy (p)",                       // 266
        "Those are our boys (a)",                 // 267
        "Those are our lads (b)",                 // 268
        "Those are our boys (g)",                 // 269
        "Those are our boys (p)",                 // 270
        "Huh? (a)",                               // 271
        "Huh? (b)",                               // 272
        "Huh? (g)",                               // 273
        "What? (p)",                              // 274
        "We're under heavy fire (a)",             // 275
        "We're under heavy fire (b)",             // 276
        "We're under heavy fire (g)",             // 277
        "Under heavy fire (p)",                   // 278
        "We're bogged (a)",                       // 279
        "We're bogged (b)",                       // 280
        "We're bogged (g)",                       // 281
        "We're bogged down (p)",                  // 282
        "We're stuck (a)",                        // 283
        "We're stuck (b)",                        // 284
        "We're stuck (g)",                        // 285
        "We're stuck (p)",                        // 286
        "Heading for safety (a)",                 // 287
        "Heading for safety (b)",                 // 288
        "Heading for safety (g)",                 // 289
        "Heading for safety (a) (sic)",           // 290
        "Off the field (p) (sic)",                // 291
        "Team clear (b)",                         // 292
        "Team clear (g)",                         // 293
        "Off the field (p)",                      // 294
        "Secure the area (a)",                    // 295
        "Secure the area (b)",                    // 296
        "Secure the area (g)",                    // 297
        "Secure the area (p)",                    // 298
        "We're pinned down (a)",                  // 299
        "We're pinned down (b)",                  // 300
        "We're pinned down (g)",                  // 301
        "We're pinned down (p)",                  // 302
        "Area secured (a)",                       // 303
        "Area secured (e)",                       // 304
        "Area secured (g)",                       // 305
        "Area secured (p)",                       // 306
        "Conserve ammunition (a)",                // 307
        "Conserve ammunition (b)",                // 308
        "Conserve ammunition (g)",                // 309
        "Conserve ammunition (p)",                // 310
        "We're immobolized (a)",                  // 311
        "We're immobolized (b)",                  // 312
        "We're immobolized (g)",                  // 313
        "We're immobolized (p)",                  // 314
        "Holding tight (a)",                      // 315
        "Sitting tight (b)",                      // 316
        "Holding tight (g)",                      // 317
        "Waiting for orders (p)",                 // 318
        "Team down (a)",                          // 319
        "Team lost (b)",                          // 320
        "Team lost (g)",                          // 321
        "Team lost (p)",                          // 322
    };
    // Returned by const reference, so callers read the one shared array without copying it. Each
    // view carries its own length, so converting it to std::string needs no terminator. PopupRows
    // pairs index k with names[k]: for k = 24 it builds "024 - Gun". Each name reaches the user
    // spelled exactly as written here.
    return kNames;
}

}  // namespace zerl
