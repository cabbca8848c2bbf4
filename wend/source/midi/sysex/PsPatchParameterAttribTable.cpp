// One attribute record per parameter id, in id order; ids without a key hold `unkeyed`.
// Constant data: complete before main and never written, so no initialisation order
// between translation units can bite.

#include "ParameterAttribRecords.h"

using nuv::lodge::sysex::PS::ParameterAttrib;
using namespace nuv::lodge::sysex::PS::records;

// Gives a lookup by position: the subscript is the parameter id, and a row's id appears nowhere
// but in its trailing comment. The unkeyed rows therefore have to stay; dropping one between 12
// and 79 would shift PATCH_SYS_CHO_TYPE from 80 to 79 and move each later row with it. In each
// keyed row the fifth argument lies within the third and fourth, as in 20, 255, 120 for
// PATCH_ETC_TEMPO, while the sixth may fall outside them. Being constexpr, the array needs record
// and blocks to be usable in constant expressions, and has external linkage only if an extern
// declaration precedes it.
constexpr ParameterAttrib PsPatchParameterAttribTable[854] = {
        record(1, 10, 0, 1023, 512, 512), // 0 PATCH_MASTER_FINE_TUNE
        record(1, 10, 0, 1023, 512, 512), // 1 PATCH_MASTER_FINE_TUNE8
        record(1, 7, 0, 127, 64, 64), // 2 PATCH_MASTER_COARSE_TUNE
        record(1, 7, 0, 127, 127, 0), // 3 PATCH_MASTER_VOLUME
        record(1, 7, 0, 127, 64, 64), // 4 PATCH_MASTER_PAN
        record(1, 7, 0, 127, 64, 0), // 5 PATCH_CHORUS_RETURN
        record(1, 7, 0, 127, 0, 0), // 6 PATCH_CHORUS_TO_DELAY
        record(1, 7, 0, 127, 0, 0), // 7 PATCH_CHORUS_TO_REVERB
        record(1, 7, 0, 127, 64, 0), // 8 PATCH_REVERB_RETURN
        record(1, 7, 0, 127, 0, 0), // 9 PATCH_DELAY_TO_REVERB
        record(1, 7, 0, 127, 64, 0), // 10 PATCH_DELAY_RETURN
        record(1, 1, 0, 1, 1, 0), // 11 PATCH_COMP_POSITION
        unkeyed, // 12
        unkeyed, // 13
        unkeyed, // 14
        unkeyed, // 15
        unkeyed, // 16
        unkeyed, // 17
        unkeyed, // 18
        unkeyed, // 19
        unkeyed, // 20
        unkeyed, // 21
        unkeyed, // 22
        unkeyed, // 23
        unkeyed, // 24
        unkeyed, // 25
        unkeyed, // 26
        unkeyed, // 27
        unkeyed, // 28
        unkeyed, // 29
        unkeyed, // 30
        unkeyed, // 31
        unkeyed, // 32
        unkeyed, // 33
        unkeyed, // 34
        unkeyed, // 35
        unkeyed, // 36
        unkeyed, // 37
        unkeyed, // 38
        unkeyed, // 39
        unkeyed, // 40
        unkeyed, // 41
        unkeyed, // 42
        unkeyed, // 43
        unkeyed, // 44
        unkeyed, // 45
        unkeyed, // 46
        unkeyed, // 47
        unkeyed, // 48
        unkeyed, // 49
        unkeyed, // 50
        unkeyed, // 51
        unkeyed, // 52
        unkeyed, // 53
        unkeyed, // 54
        unkeyed, // 55
        unkeyed, // 56
        unkeyed, // 57
        unkeyed, // 58
        unkeyed, // 59
        unkeyed, // 60
        unkeyed, // 61
        unkeyed, // 62
        unkeyed, // 63
        unkeyed, // 64
        unkeyed, // 65
        unkeyed, // 66
        unkeyed, // 67
        unkeyed, // 68
        unkeyed, // 69
        unkeyed, // 70
        unkeyed, // 71
        unkeyed, // 72
        unkeyed, // 73
        unkeyed, // 74
        unkeyed, // 75
        unkeyed, // 76
        unkeyed, // 77
        unkeyed, // 78
        unkeyed, // 79
        record(1, 7, 0, 24, 2, 0), // 80 PATCH_SYS_CHO_TYPE
        record(1, 7, 0, 127, 3, 0), // 81 PATCH_SYS_CHO_RATE
        record(1, 7, 0, 127, 19, 0), // 82 PATCH_SYS_CHO_DEPTH
        record(1, 7, 0, 127, 8, 0), // 83 PATCH_SYS_CHO_FEEDBACK
        record(1, 7, 0, 127, 79, 0), // 84 PATCH_SYS_CHO_TONE
        record(1, 20, 0, 524287, 65536, 0), // 85 PATCH_SYS_CHO_INPUT
        record(1, 7, 0, 127, 117, 0), // 86 PATCH_SYS_CHO_DELAY
        unkeyed, // 87
        unkeyed, // 88
        unkeyed, // 89
        unkeyed, // 90
        unkeyed, // 91
        unkeyed, // 92
        unkeyed, // 93
        unkeyed, // 94
        unkeyed, // 95
        record(1, 7, 0, 19, 4, 0), // 96 PATCH_SYS_DEL_TYPE
        record(1, 7, 0, 127, 58, 0), // 97 PATCH_SYS_DEL_TIME
        record(1, 7, 0, 127, 127, 0), // 98 PATCH_SYS_DEL_RATIO_CENTER
        record(1, 7, 0, 127, 5, 0), // 99 PATCH_SYS_DEL_RATIO_LEFT
        record(1, 7, 0, 127, 5, 0), // 100 PATCH_SYS_DEL_RATIO_RIGHT
        record(1, 7, 0, 127, 127, 0), // 101 PATCH_SYS_DEL_LEVEL_CENTER
        record(1, 7, 0, 127, 0, 0), // 102 PATCH_SYS_DEL_LEVEL_LEFT
        record(1, 7, 0, 127, 0, 0), // 103 PATCH_SYS_DEL_LEVEL_RIGHT
        record(1, 7, 0, 127, 32, 0), // 104 PATCH_SYS_DEL_FEEDBACK
        record(1, 7, 0, 127, 127, 0), // 105 PATCH_SYS_DEL_HIGH_DAMP
        record(1, 7, 0, 10, 0, 0), // 106 PATCH_SYS_DEL_TEMPO_SYNC
        unkeyed, // 107
        unkeyed, // 108
        unkeyed, // 109
        unkeyed, // 110
        unkeyed, // 111
        unkeyed, // 112
        unkeyed, // 113
        unkeyed, // 114
        unkeyed, // 115
        unkeyed, // 116
        unkeyed, // 117
        unkeyed, // 118
        unkeyed, // 119
        unkeyed, // 120
        unkeyed, // 121
        unkeyed, // 122
        unkeyed, // 123
        unkeyed, // 124
        unkeyed, // 125
        unkeyed, // 126
        unkeyed, // 127
        record(1, 7, 0, 19, 17, 0), // 128 PATCH_SYS_REV_TYPE
        record(1, 7, 0, 127, 64, 0), // 129 PATCH_SYS_REV_FEEDBACK
        record(1, 7, 0, 127, 64, 0), // 130 PATCH_SYS_REV_ER_LEVEL
        record(1, 7, 0, 127, 103, 0), // 131 PATCH_SYS_REV_DAMP
        record(1, 7, 0, 127, 101, 0), // 132 PATCH_SYS_REV_TONE
        record(1, 20, 0, 524287, 73728, 0), // 133 PATCH_SYS_REV_INPUT
        record(1, 8, 0, 24, 12, 12), // 134 PATCH_BRILLIANCE
        unkeyed, // 135
        unkeyed, // 136
        unkeyed, // 137
        unkeyed, // 138
        unkeyed, // 139
        unkeyed, // 140
        unkeyed, // 141
        unkeyed, // 142
        unkeyed, // 143
        unkeyed, // 144
        unkeyed, // 145
        unkeyed, // 146
        unkeyed, // 147
        unkeyed, // 148
        unkeyed, // 149
        unkeyed, // 150
        unkeyed, // 151
        unkeyed, // 152
        unkeyed, // 153
        unkeyed, // 154
        unkeyed, // 155
        unkeyed, // 156
        unkeyed, // 157
        unkeyed, // 158
        unkeyed, // 159
        record(1, 7, 0, 12, 0, 0), // 160 PATCH_MAS_EQ_LOW_FREQ
        record(1, 7, 0, 24, 12, 12), // 161 PATCH_MAS_EQ_LOW_GAIN
        record(1, 7, 0, 19, 0, 0), // 162 PATCH_MAS_EQ_MID1_FREQ
        record(1, 7, 0, 24, 12, 12), // 163 PATCH_MAS_EQ_MID1_GAIN
        record(1, 7, 0, 19, 4, 0), // 164 PATCH_MAS_EQ_MID2_FREQ
        record(1, 7, 0, 24, 12, 12), // 165 PATCH_MAS_EQ_MID2_GAIN
        record(1, 7, 0, 9, 2, 0), // 166 PATCH_MAS_EQ_HIGH_FREQ
        record(1, 7, 0, 24, 12, 12), // 167 PATCH_MAS_EQ_HIGH_GAIN
        record(1, 7, 0, 127, 74, 0), // 168 PATCH_MAS_EQ_INPUT
        record(1, 7, 0, 127, 127, 0), // 169 PATCH_MAS_EQ_OUTPUT
        unkeyed, // 170
        unkeyed, // 171
        unkeyed, // 172
        unkeyed, // 173
        unkeyed, // 174
        unkeyed, // 175
        unkeyed, // 176
        unkeyed, // 177
        unkeyed, // 178
        unkeyed, // 179
        unkeyed, // 180
        unkeyed, // 181
        unkeyed, // 182
        unkeyed, // 183
        unkeyed, // 184
        unkeyed, // 185
        unkeyed, // 186
        unkeyed, // 187
        unkeyed, // 188
        unkeyed, // 189
        unkeyed, // 190
        unkeyed, // 191
        record(1, 7, 0, 127, 4, 0), // 192 PATCH_MAS_LIM_THRESHOLD
        record(1, 7, 0, 127, 0, 0), // 193 PATCH_MAS_LIM_RATIO
        record(1, 7, 0, 127, 53, 0), // 194 PATCH_MAS_LIM_LEVEL
        record(1, 7, 0, 127, 0, 0), // 195 PATCH_MAS_LIM_ATTACK
        record(1, 7, 0, 127, 127, 0), // 196 PATCH_MAS_LIM_RELEASE
        record(1, 8, 0, 127, 32, 0), // 197 PATCH_LINE_IN_THRESHOLD
        record(1, 4, 0, 15, 15, 0), // 198 PATCH_SYSTEM_RESO_STRING_RESONANCE
        record(1, 4, 0, 15, 15, 0), // 199 PATCH_SYSTEM_RESO_DAMPER_RESONANCE
        record(1, 1, 0, 1, 1, 0), // 200 PATCH_SYSTEM_RESO_DAMPER_RESONANCE_NOISE_ENABLE
        unkeyed, // 201
        unkeyed, // 202
        unkeyed, // 203
        unkeyed, // 204
        unkeyed, // 205
        unkeyed, // 206
        unkeyed, // 207
        unkeyed, // 208
        unkeyed, // 209
        unkeyed, // 210
        unkeyed, // 211
        unkeyed, // 212
        unkeyed, // 213
        unkeyed, // 214
        unkeyed, // 215
        unkeyed, // 216
        unkeyed, // 217
        unkeyed, // 218
        unkeyed, // 219
        unkeyed, // 220
        unkeyed, // 221
        unkeyed, // 222
        unkeyed, // 223
        record(1, 1, 0, 1, 1, 0, blocks(48)), // 224 PATCH_PART_PART_ENABLE
        record(1, 1, 0, 1, 0, 0, blocks(48)), // 225 PATCH_PART_KEYBOARD_PART
        record(1, 1, 0, 1, 0, 0, blocks(48)), // 226 PATCH_PART_ACCOMP_PART
        record(1, 1, 0, 1, 0, 0, blocks(48)), // 227 PATCH_PART_SONG_PART
        record(1, 14, 0, 16383, 0, 0, blocks(48)), // 228 PATCH_PART_TONE_NUM
        record(1, 10, 0, 1023, 512, 512, blocks(48)), // 229 PATCH_PART_FINE_TUNE
        record(1, 7, 40, 88, 64, 64, blocks(48)), // 230 PATCH_PART_COARSE_TUNE
        record(1, 1, 0, 1, 1, 0, blocks(48)), // 231 PATCH_PART_SCALE_TUNE_ENABLE
        record(1, 1, 0, 1, 1, 0, blocks(48)), // 232 PATCH_PART_RESONANCE_ENABLE
        record(1, 7, 0, 127, 64, 0, blocks(48)), // 233 PATCH_PART_RESONANCE_RETURN_LEVEL
        record(1, 7, 0, 127, 100, 0, blocks(48)), // 234 PATCH_PART_VOLUME
        record(1, 7, 0, 127, 127, 0, blocks(48)), // 235 PATCH_PART_ACMP_VOLUME
        record(1, 7, 0, 127, 64, 64, blocks(48)), // 236 PATCH_PART_PAN
        record(1, 7, 0, 127, 0, 0, blocks(48)), // 237 PATCH_PART_CHO_SEND
        record(1, 7, 0, 127, 40, 0, blocks(48)), // 238 PATCH_PART_REV_SEND
        record(1, 7, 0, 127, 0, 0, blocks(48)), // 239 PATCH_PART_DEL_SEND
        record(1, 7, 0, 24, 2, 0, blocks(48)), // 240 PATCH_PART_BEND_RANGE
        record(1, 2, 0, 2, 0, 0, blocks(48)), // 241 PATCH_PART_LINE_SELECT
        record(1, 32, 0, 1, 0, 0, blocks(48)), // 242 PATCH_PART_ADDITIONAL_RESERVED_0
        record(1, 32, 0, 1, 0, 0, blocks(48)), // 243 PATCH_PART_ADDITIONAL_RESERVED_1
        record(1, 32, 0, 1, 0, 0, blocks(48)), // 244 PATCH_PART_ADDITIONAL_RESERVED_2
        record(16, 7, 0, 127, 32, 0), // 245 PATCH_ETC_NAME
        record(1, 7, 0, 127, 127, 0), // 246 PATCH_ETC_KEYBOARD_VOLUME
        record(1, 7, 0, 127, 127, 0), // 247 PATCH_ETC_ACCOMP_VOLUME
        record(1, 7, 0, 127, 127, 0), // 248 PATCH_ETC_SONG_KEYBOARD_VOLUME
        record(1, 7, 0, 127, 127, 0), // 249 PATCH_ETC_SONG_ACCOMP_VOLUME
        record(1, 7, 0, 127, 127, 0), // 250 PATCH_ETC_SONG_VOLUME
        record(1, 7, 0, 127, 127, 0), // 251 PATCH_ETC_ACCOMP_FADE_VOLUME
        record(1, 7, 0, 127, 127, 0), // 252 PATCH_ETC_SONG_ACCOMP_FADE_VOLUME
        record(1, 1, 0, 1, 1, 0), // 253 PATCH_ETC_STRETCH_TUNE_ENABLE
        record(1, 1, 0, 1, 1, 0), // 254 PATCH_ETC_CHANGED
        record(1, 8, 0, 255, 0, 0, blocks(4, 2)), // 255 PATCH_ETC_KNOB_ASSIGNABLE_PARAM
        record(1, 8, 0, 255, 0, 0, blocks(4, 2)), // 256 PATCH_ETC_KNOB_ASSIGNABLE_VALUE
        record(1, 7, 0, 127, 0, 0, blocks(4, 2)), // 257 PATCH_ETC_KNOB_ASSIGNABLE_MIN
        record(1, 7, 0, 127, 127, 0, blocks(4, 2)), // 258 PATCH_ETC_KNOB_ASSIGNABLE_MAX
        record(1, 7, 0, 127, 0, 0, blocks(4, 2)), // 259 PATCH_ETC_KNOB_ASSIGNABLE_MSB
        record(1, 7, 0, 127, 0, 0, blocks(4, 2)), // 260 PATCH_ETC_KNOB_ASSIGNABLE_LSB
        record(1, 1, 0, 1, 0, 0, blocks(4, 2)), // 261 PATCH_ETC_KNOB_ASSIGNABLE_DATATYPE
        record(1, 1, 0, 1, 0, 0,
               blocks(4, 2)), // 262 PATCH_ETC_KNOB_ASSIGNABLE_ADDITIONAL_PEDAL_TOGGLE_FLAG
        record(1, 32, 0, 1, 0, 0,
               blocks(4, 2)), // 263 PATCH_ETC_KNOB_ASSIGNABLE_ADDITIONAL_RESERVED_1
        record(1, 8, 0, 255, 0, 0, blocks(6, 2)), // 264 PATCH_ETC_SLIDER_ASSIGNABLE_PARAM
        record(1, 8, 0, 255, 0, 0, blocks(6, 2)), // 265 PATCH_ETC_SLIDER_ASSIGNABLE_VALUE
        record(1, 7, 0, 127, 0, 0, blocks(6, 2)), // 266 PATCH_ETC_SLIDER_ASSIGNABLE_MIN
        record(1, 7, 0, 127, 127, 0, blocks(6, 2)), // 267 PATCH_ETC_SLIDER_ASSIGNABLE_MAX
        record(1, 7, 0, 127, 0, 0, blocks(6, 2)), // 268 PATCH_ETC_SLIDER_ASSIGNABLE_MSB
        record(1, 7, 0, 127, 0, 0, blocks(6, 2)), // 269 PATCH_ETC_SLIDER_ASSIGNABLE_LSB
        record(1, 1, 0, 1, 0, 0, blocks(6, 2)), // 270 PATCH_ETC_SLIDER_ASSIGNABLE_DATATYPE
        record(1, 1, 0, 1, 0, 0,
               blocks(6, 2)), // 271 PATCH_ETC_SLIDER_ASSIGNABLE_ADDITIONAL_PEDAL_TOGGLE_FLAG
        record(1, 32, 0, 1, 0, 0,
               blocks(6, 2)), // 272 PATCH_ETC_SLIDER_ASSIGNABLE_ADDITIONAL_RESERVED_1
        record(1, 8, 0, 255, 0, 0, blocks(2)), // 273 PATCH_ETC_MODULATION_ASSIGNABLE_PARAM
        record(1, 8, 0, 255, 0, 0, blocks(2)), // 274 PATCH_ETC_MODULATION_ASSIGNABLE_VALUE
        record(1, 7, 0, 127, 0, 0, blocks(2)), // 275 PATCH_ETC_MODULATION_ASSIGNABLE_MIN
        record(1, 7, 0, 127, 127, 0, blocks(2)), // 276 PATCH_ETC_MODULATION_ASSIGNABLE_MAX
        record(1, 7, 0, 127, 0, 0, blocks(2)), // 277 PATCH_ETC_MODULATION_ASSIGNABLE_MSB
        record(1, 7, 0, 127, 0, 0, blocks(2)), // 278 PATCH_ETC_MODULATION_ASSIGNABLE_LSB
        record(1, 1, 0, 1, 0, 0, blocks(2)), // 279 PATCH_ETC_MODULATION_ASSIGNABLE_DATATYPE
        record(1, 1, 0, 1, 0, 0,
               blocks(2)), // 280 PATCH_ETC_MODULATION_ASSIGNABLE_ADDITIONAL_PEDAL_TOGGLE_FLAG
        record(1, 32, 0, 1, 0, 0,
               blocks(2)), // 281 PATCH_ETC_MODULATION_ASSIGNABLE_ADDITIONAL_RESERVED_1
        record(1, 8, 20, 255, 120, 0), // 282 PATCH_ETC_TEMPO
        record(1, 32, 0, 999, 0, 0), // 283 PATCH_ETC_PHRASE_SEQ_NUMBER
        record(1, 4, 0, 7, 2, 0), // 284 PATCH_ETC_HAMMER_RESPONSE
        record(1, 1, 0, 1, 1, 0, blocks(4)), // 285 PATCH_ETC_ZONE_ZONE_ENABLE
        record(1, 7, 0, 127, 0, 0, blocks(4)), // 286 PATCH_ETC_ZONE_KEYRANGE_LOW
        record(1, 7, 0, 127, 127, 0, blocks(4)), // 287 PATCH_ETC_ZONE_KEYRANGE_HI
        record(1, 7, 0, 127, 0, 0, blocks(4)), // 288 PATCH_ETC_ZONE_VELRANGE_LOW
        record(1, 7, 0, 127, 127, 0, blocks(4)), // 289 PATCH_ETC_ZONE_VELRANGE_HI
        record(1, 7, 0, 24, 2, 0, blocks(4)), // 290 PATCH_ETC_ZONE_BENDRANGE_LOW
        record(1, 7, 0, 24, 2, 0, blocks(4)), // 291 PATCH_ETC_ZONE_BENDRANGE_HI
        record(1, 7, 62, 66, 64, 64, blocks(4)), // 292 PATCH_ETC_ZONE_OCTAVESHIFT
        record(1, 7, 52, 76, 64, 64, blocks(4)), // 293 PATCH_ETC_ZONE_TRANSPOSE
        record(1, 1, 0, 1, 1, 0, blocks(4)), // 294 PATCH_ETC_ZONE_KNOB1_ENABLE
        record(1, 1, 0, 1, 1, 0, blocks(4)), // 295 PATCH_ETC_ZONE_KNOB2_ENABLE
        record(1, 1, 0, 1, 1, 0, blocks(4)), // 296 PATCH_ETC_ZONE_KNOB3_ENABLE
        record(1, 1, 0, 1, 1, 0, blocks(4)), // 297 PATCH_ETC_ZONE_KNOB4_ENABLE
        record(1, 1, 0, 1, 1, 0, blocks(4)), // 298 PATCH_ETC_ZONE_SLIDER1_ENABLE
        record(1, 1, 0, 1, 1, 0, blocks(4)), // 299 PATCH_ETC_ZONE_SLIDER2_ENABLE
        record(1, 1, 0, 1, 1, 0, blocks(4)), // 300 PATCH_ETC_ZONE_SLIDER3_ENABLE
        record(1, 1, 0, 1, 1, 0, blocks(4)), // 301 PATCH_ETC_ZONE_SLIDER4_ENABLE
        record(1, 1, 0, 1, 1, 0, blocks(4)), // 302 PATCH_ETC_ZONE_SLIDER5_ENABLE
        record(1, 1, 0, 1, 1, 0, blocks(4)), // 303 PATCH_ETC_ZONE_SLIDER6_ENABLE
        record(1, 1, 0, 1, 1, 0, blocks(4)), // 304 PATCH_ETC_ZONE_PEDAL1_ENABLE
        record(1, 1, 0, 1, 1, 0, blocks(4)), // 305 PATCH_ETC_ZONE_PEDAL2_ENABLE
        record(1, 1, 0, 1, 1, 0, blocks(4)), // 306 PATCH_ETC_ZONE_BENDER_ENABLE
        record(1, 1, 0, 1, 1, 0, blocks(4)), // 307 PATCH_ETC_ZONE_WHEEL_ENABLE
        record(1, 1, 0, 1, 1, 0, blocks(4)), // 308 PATCH_ETC_ZONE_ARPEGGIO_ENABLE
        record(1, 1, 0, 1, 1, 0, blocks(4)), // 309 PATCH_ETC_ZONE_PHRASE_ENABLE
        record(1, 2, 0, 2, 0, 0, blocks(4)), // 310 PATCH_ETC_ZONE_PROGBANK_MIDI_OUT
        record(1, 7, 0, 127, 0, 0, blocks(4)), // 311 PATCH_ETC_ZONE_PROGBANK_BANK_MSB
        record(1, 7, 0, 127, 0, 0, blocks(4)), // 312 PATCH_ETC_ZONE_PROGBANK_BANK_LSB
        record(1, 7, 0, 127, 0, 0, blocks(4)), // 313 PATCH_ETC_ZONE_PROGBANK_PROGRAM_CHANGE
        record(1, 1, 0, 1, 0, 0, blocks(4)), // 314 PATCH_ETC_ZONE_ARPEGGIO_TARGET
        record(1, 8, 0, 128, 60, 0, blocks(4)), // 315 PATCH_ETC_ZONE_ARPEGGIO_ORIGINAL_KEY
        record(1, 8, 0, 199, 0, 0, blocks(4)), // 316 PATCH_ETC_ZONE_ARPEGGIO_ARP_NUMBER
        record(1, 10, 0, 999, 0, 0, blocks(4)), // 317 PATCH_ETC_ZONE_ARPEGGIO_PHRASE_NUMBER
        record(1, 8, 0, 255, 0, 0, blocks(4, 200)), // 318 PATCH_ETC_ZONE_ARPEGGIO_DATA_ARP_DATA
        record(1, 1, 0, 1, 0, 0, blocks(4)), // 319 PATCH_ETC_ZONE_TONEDATA_SAVED
        record(1, 1, 0, 1, 0, 0, blocks(4)), // 320 PATCH_ETC_ZONE_ARPDATA_SAVED
        record(1, 32, 0, 1, 0, 0, blocks(4)), // 321 PATCH_ETC_ZONE_ADDITIONAL_RESERVED_0
        record(1, 32, 0, 1, 0, 0, blocks(4)), // 322 PATCH_ETC_ZONE_ADDITIONAL_RESERVED_1
        record(1, 32, 0, 1, 0, 0, blocks(4)), // 323 PATCH_ETC_ZONE_ADDITIONAL_RESERVED_2
        record(1, 32, 0, 2, 0, 0), // 324 PATCH_ETC_ADDITIONAL_ARPEGGIO_HOLD
        unkeyed, // 325
        unkeyed, // 326
        unkeyed, // 327
        unkeyed, // 328
        unkeyed, // 329
        unkeyed, // 330
        unkeyed, // 331
        unkeyed, // 332
        unkeyed, // 333
        unkeyed, // 334
        unkeyed, // 335
        unkeyed, // 336
        unkeyed, // 337
        unkeyed, // 338
        unkeyed, // 339
        unkeyed, // 340
        unkeyed, // 341
        unkeyed, // 342
        unkeyed, // 343
        unkeyed, // 344
        unkeyed, // 345
        unkeyed, // 346
        unkeyed, // 347
        unkeyed, // 348
        unkeyed, // 349
        unkeyed, // 350
        unkeyed, // 351
        unkeyed, // 352
        unkeyed, // 353
        unkeyed, // 354
        unkeyed, // 355
        unkeyed, // 356
        unkeyed, // 357
        unkeyed, // 358
        unkeyed, // 359
        unkeyed, // 360
        unkeyed, // 361
        unkeyed, // 362
        unkeyed, // 363
        unkeyed, // 364
        unkeyed, // 365
        unkeyed, // 366
        unkeyed, // 367
        unkeyed, // 368
        unkeyed, // 369
        unkeyed, // 370
        unkeyed, // 371
        unkeyed, // 372
        unkeyed, // 373
        unkeyed, // 374
        unkeyed, // 375
        unkeyed, // 376
        unkeyed, // 377
        unkeyed, // 378
        unkeyed, // 379
        unkeyed, // 380
        unkeyed, // 381
        unkeyed, // 382
        unkeyed, // 383
        unkeyed, // 384
        unkeyed, // 385
        unkeyed, // 386
        unkeyed, // 387
        unkeyed, // 388
        unkeyed, // 389
        unkeyed, // 390
        unkeyed, // 391
        unkeyed, // 392
        unkeyed, // 393
        unkeyed, // 394
        unkeyed, // 395
        unkeyed, // 396
        unkeyed, // 397
        unkeyed, // 398
        unkeyed, // 399
        unkeyed, // 400
        unkeyed, // 401
        unkeyed, // 402
        unkeyed, // 403
        unkeyed, // 404
        unkeyed, // 405
        unkeyed, // 406
        unkeyed, // 407
        unkeyed, // 408
        unkeyed, // 409
        unkeyed, // 410
        unkeyed, // 411
        unkeyed, // 412
        unkeyed, // 413
        unkeyed, // 414
        unkeyed, // 415
        unkeyed, // 416
        unkeyed, // 417
        unkeyed, // 418
        unkeyed, // 419
        unkeyed, // 420
        unkeyed, // 421
        unkeyed, // 422
        unkeyed, // 423
        unkeyed, // 424
        unkeyed, // 425
        unkeyed, // 426
        unkeyed, // 427
        unkeyed, // 428
        unkeyed, // 429
        unkeyed, // 430
        unkeyed, // 431
        unkeyed, // 432
        unkeyed, // 433
        unkeyed, // 434
        unkeyed, // 435
        unkeyed, // 436
        unkeyed, // 437
        unkeyed, // 438
        unkeyed, // 439
        unkeyed, // 440
        unkeyed, // 441
        unkeyed, // 442
        unkeyed, // 443
        unkeyed, // 444
        unkeyed, // 445
        unkeyed, // 446
        unkeyed, // 447
        unkeyed, // 448
        unkeyed, // 449
        unkeyed, // 450
        unkeyed, // 451
        unkeyed, // 452
        unkeyed, // 453
        unkeyed, // 454
        unkeyed, // 455
        unkeyed, // 456
        unkeyed, // 457
        unkeyed, // 458
        unkeyed, // 459
        unkeyed, // 460
        unkeyed, // 461
        unkeyed, // 462
        unkeyed, // 463
        unkeyed, // 464
        unkeyed, // 465
        unkeyed, // 466
        unkeyed, // 467
        unkeyed, // 468
        unkeyed, // 469
        unkeyed, // 470
        unkeyed, // 471
        unkeyed, // 472
        unkeyed, // 473
        unkeyed, // 474
        unkeyed, // 475
        unkeyed, // 476
        unkeyed, // 477
        unkeyed, // 478
        unkeyed, // 479
        unkeyed, // 480
        unkeyed, // 481
        unkeyed, // 482
        unkeyed, // 483
        unkeyed, // 484
        unkeyed, // 485
        unkeyed, // 486
        unkeyed, // 487
        unkeyed, // 488
        unkeyed, // 489
        unkeyed, // 490
        unkeyed, // 491
        unkeyed, // 492
        unkeyed, // 493
        unkeyed, // 494
        unkeyed, // 495
        unkeyed, // 496
        unkeyed, // 497
        unkeyed, // 498
        unkeyed, // 499
        unkeyed, // 500
        unkeyed, // 501
        unkeyed, // 502
        unkeyed, // 503
        unkeyed, // 504
        unkeyed, // 505
        unkeyed, // 506
        unkeyed, // 507
        unkeyed, // 508
        unkeyed, // 509
        unkeyed, // 510
        unkeyed, // 511
        unkeyed, // 512
        unkeyed, // 513
        unkeyed, // 514
        unkeyed, // 515
        unkeyed, // 516
        unkeyed, // 517
        unkeyed, // 518
        unkeyed, // 519
        unkeyed, // 520
        unkeyed, // 521
        unkeyed, // 522
        unkeyed, // 523
        unkeyed, // 524
        unkeyed, // 525
        unkeyed, // 526
        unkeyed, // 527
        unkeyed, // 528
        unkeyed, // 529
        unkeyed, // 530
        unkeyed, // 531
        unkeyed, // 532
        unkeyed, // 533
        unkeyed, // 534
        unkeyed, // 535
        unkeyed, // 536
        unkeyed, // 537
        unkeyed, // 538
        unkeyed, // 539
        unkeyed, // 540
        unkeyed, // 541
        unkeyed, // 542
        unkeyed, // 543
        unkeyed, // 544
        unkeyed, // 545
        unkeyed, // 546
        unkeyed, // 547
        unkeyed, // 548
        unkeyed, // 549
        unkeyed, // 550
        unkeyed, // 551
        unkeyed, // 552
        unkeyed, // 553
        unkeyed, // 554
        unkeyed, // 555
        unkeyed, // 556
        unkeyed, // 557
        unkeyed, // 558
        unkeyed, // 559
        unkeyed, // 560
        unkeyed, // 561
        unkeyed, // 562
        unkeyed, // 563
        unkeyed, // 564
        unkeyed, // 565
        unkeyed, // 566
        unkeyed, // 567
        unkeyed, // 568
        unkeyed, // 569
        unkeyed, // 570
        unkeyed, // 571
        unkeyed, // 572
        unkeyed, // 573
        unkeyed, // 574
        unkeyed, // 575
        unkeyed, // 576
        unkeyed, // 577
        unkeyed, // 578
        unkeyed, // 579
        unkeyed, // 580
        unkeyed, // 581
        unkeyed, // 582
        unkeyed, // 583
        unkeyed, // 584
        unkeyed, // 585
        unkeyed, // 586
        unkeyed, // 587
        unkeyed, // 588
        unkeyed, // 589
        unkeyed, // 590
        unkeyed, // 591
        unkeyed, // 592
        unkeyed, // 593
        unkeyed, // 594
        unkeyed, // 595
        unkeyed, // 596
        unkeyed, // 597
        unkeyed, // 598
        unkeyed, // 599
        record(1, 4, 0, 15, 8, 0), // 600 PATCH_ETC_ADDITIONAL_DAMPER_RESONANCE_NOISE_VOLUME
        record(1, 4, 0, 15, 0, 0), // 601 PATCH_ETC_ADDITIONAL_DATA_VERSION
        record(1, 8, 0, 1, 0, 0), // 602 PATCH_ETC_ADDITIONAL_RESERVED_0
        record(1, 16, 0, 1, 0, 0), // 603 PATCH_ETC_ADDITIONAL_RESERVED_1
        record(1, 32, 0, 1, 0, 0), // 604 PATCH_ETC_ADDITIONAL_RESERVED_2
        record(1, 7, 0, 15, 0, 0, blocks(48)), // 605 PATCH_ETC_MIDI_OUTCH
        record(1, 7, 0, 16, 1, 1, blocks(48)), // 606 PATCH_ETC_MIDI_INCH
        record(1, 1, 0, 1, 1, 0, blocks(48)), // 607 PATCH_ETC_MIDI_GENOUT
        record(1, 1, 0, 1, 1, 0, blocks(48)), // 608 PATCH_ETC_MIDI_MIDIOUT
        record(1, 1, 0, 1, 1, 0, blocks(48)), // 609 PATCH_ETC_MIDI_USBOUT
        record(1, 7, 0, 127, 127, 0, blocks(2)), // 610 PATCH_ETC_PEDAL_ON_VALUE
        record(1, 7, 0, 127, 127, 0, blocks(2)), // 611 PATCH_ETC_PEDAL_ON_RATE
        record(1, 7, 0, 127, 0, 0, blocks(2)), // 612 PATCH_ETC_PEDAL_OFF_VALUE
        record(1, 7, 0, 127, 127, 0, blocks(2)), // 613 PATCH_ETC_PEDAL_OFF_RATE
        record(1, 8, 0, 255, 0, 0, blocks(2, 2)), // 614 PATCH_ETC_PEDAL_PEDAL_ASSIGNABLE_PARAM
        record(1, 8, 0, 255, 0, 0, blocks(2, 2)), // 615 PATCH_ETC_PEDAL_PEDAL_ASSIGNABLE_VALUE
        record(1, 7, 0, 127, 0, 0, blocks(2, 2)), // 616 PATCH_ETC_PEDAL_PEDAL_ASSIGNABLE_MIN
        record(1, 7, 0, 127, 127, 0, blocks(2, 2)), // 617 PATCH_ETC_PEDAL_PEDAL_ASSIGNABLE_MAX
        record(1, 7, 0, 127, 0, 0, blocks(2, 2)), // 618 PATCH_ETC_PEDAL_PEDAL_ASSIGNABLE_MSB
        record(1, 7, 0, 127, 0, 0, blocks(2, 2)), // 619 PATCH_ETC_PEDAL_PEDAL_ASSIGNABLE_LSB
        record(1, 1, 0, 1, 0, 0, blocks(2, 2)), // 620 PATCH_ETC_PEDAL_PEDAL_ASSIGNABLE_DATATYPE
        record(1, 1, 0, 1, 0, 0,
               blocks(2, 2)), // 621 PATCH_ETC_PEDAL_PEDAL_ASSIGNABLE_ADDITIONAL_PEDAL_TOGGLE_FLAG
        record(1, 32, 0, 1, 0, 0,
               blocks(2, 2)), // 622 PATCH_ETC_PEDAL_PEDAL_ASSIGNABLE_ADDITIONAL_RESERVED_1
        record(16, 7, 0, 127, 32, 0, blocks(4)), // 623 PATCH_TONE_NAME
        record(1, 4, 0, 15, 0, 0, blocks(4)), // 624 PATCH_TONE_KEYON_TIMBRE_TYPE
        record(1, 14, 0, 16383, 0, 0, blocks(4)), // 625 PATCH_TONE_KEYON_TIMBRE_NUM
        record(1, 7, 0, 127, 127, 64, blocks(4)), // 626 PATCH_TONE_KEYON_PRONOUNCE_KFF_TOUCH_SENS
        record(1, 7, 0, 127, 127, 64, blocks(4)), // 627 PATCH_TONE_KEYON_PRONOUNCE_TVF_TOUCH_SENS
        record(1, 7, 0, 127, 127, 64, blocks(4)), // 628 PATCH_TONE_KEYON_PRONOUNCE_TVA_TOUCH_SENS
        record(1, 8, 0, 255, 128, 128,
               blocks(4, 3)), // 629 PATCH_TONE_KEYON_SPLIT_PARAM_OFFSET_PITCH_ENV_LEVEL
        record(1, 10, 0, 1023, 512, 512,
               blocks(4, 3)), // 630 PATCH_TONE_KEYON_SPLIT_PARAM_OFFSET_PITCH_ENV_RATE
        record(1, 8, 0, 255, 128, 128,
               blocks(4)), // 631 PATCH_TONE_KEYON_SPLIT_PARAM_OFFSET_KFF_CUTOFF
        record(1, 8, 0, 255, 128, 128,
               blocks(4)), // 632 PATCH_TONE_KEYON_SPLIT_PARAM_OFFSET_KFF_GAIN
        record(1, 8, 0, 255, 128, 128,
               blocks(4, 7)), // 633 PATCH_TONE_KEYON_SPLIT_PARAM_OFFSET_KFF_ENV_LEVEL
        record(1, 10, 0, 1023, 512, 512,
               blocks(4, 7)), // 634 PATCH_TONE_KEYON_SPLIT_PARAM_OFFSET_KFF_ENV_RATE
        record(1, 8, 0, 255, 128, 128,
               blocks(4)), // 635 PATCH_TONE_KEYON_SPLIT_PARAM_OFFSET_TVF_CUTOFF
        record(1, 8, 0, 255, 128, 128,
               blocks(4)), // 636 PATCH_TONE_KEYON_SPLIT_PARAM_OFFSET_TVF_RESONANCE
        record(1, 7, 0, 127, 127, 0,
               blocks(4)), // 637 PATCH_TONE_KEYON_SPLIT_PARAM_OFFSET_TVF_ENVELOPE_DEPTH
        record(1, 8, 0, 255, 128, 128,
               blocks(4, 7)), // 638 PATCH_TONE_KEYON_SPLIT_PARAM_OFFSET_TVF_ENV_LEVEL
        record(1, 10, 0, 1023, 512, 512,
               blocks(4, 7)), // 639 PATCH_TONE_KEYON_SPLIT_PARAM_OFFSET_TVF_ENV_RATE
        record(1, 8, 0, 255, 128, 128,
               blocks(4, 7)), // 640 PATCH_TONE_KEYON_SPLIT_PARAM_OFFSET_TVA_ENV_LEVEL
        record(1, 10, 0, 1023, 512, 512,
               blocks(4, 7)), // 641 PATCH_TONE_KEYON_SPLIT_PARAM_OFFSET_TVA_ENV_RATE
        record(1, 4, 0, 15, 0, 0, blocks(4)), // 642 PATCH_TONE_KEYOFF_TIMBRE_TYPE
        record(1, 14, 0, 16383, 0, 0, blocks(4)), // 643 PATCH_TONE_KEYOFF_TIMBRE_NUM
        record(1, 7, 0, 127, 127, 64, blocks(4)), // 644 PATCH_TONE_KEYOFF_PRONOUNCE_KFF_TOUCH_SENS
        record(1, 7, 0, 127, 127, 64, blocks(4)), // 645 PATCH_TONE_KEYOFF_PRONOUNCE_TVF_TOUCH_SENS
        record(1, 7, 0, 127, 127, 64, blocks(4)), // 646 PATCH_TONE_KEYOFF_PRONOUNCE_TVA_TOUCH_SENS
        record(1, 8, 0, 255, 128, 128,
               blocks(4, 3)), // 647 PATCH_TONE_KEYOFF_SPLIT_PARAM_OFFSET_PITCH_ENV_LEVEL
        record(1, 10, 0, 1023, 512, 512,
               blocks(4, 3)), // 648 PATCH_TONE_KEYOFF_SPLIT_PARAM_OFFSET_PITCH_ENV_RATE
        record(1, 8, 0, 255, 128, 128,
               blocks(4)), // 649 PATCH_TONE_KEYOFF_SPLIT_PARAM_OFFSET_KFF_CUTOFF
        record(1, 8, 0, 255, 128, 128,
               blocks(4)), // 650 PATCH_TONE_KEYOFF_SPLIT_PARAM_OFFSET_KFF_GAIN
        record(1, 8, 0, 255, 128, 128,
               blocks(4, 7)), // 651 PATCH_TONE_KEYOFF_SPLIT_PARAM_OFFSET_KFF_ENV_LEVEL
        record(1, 10, 0, 1023, 512, 512,
               blocks(4, 7)), // 652 PATCH_TONE_KEYOFF_SPLIT_PARAM_OFFSET_KFF_ENV_RATE
        record(1, 8, 0, 255, 128, 128,
               blocks(4)), // 653 PATCH_TONE_KEYOFF_SPLIT_PARAM_OFFSET_TVF_CUTOFF
        record(1, 8, 0, 255, 128, 128,
               blocks(4)), // 654 PATCH_TONE_KEYOFF_SPLIT_PARAM_OFFSET_TVF_RESONANCE
        record(1, 7, 0, 127, 127, 0,
               blocks(4)), // 655 PATCH_TONE_KEYOFF_SPLIT_PARAM_OFFSET_TVF_ENVELOPE_DEPTH
        record(1, 8, 0, 255, 128, 128,
               blocks(4, 7)), // 656 PATCH_TONE_KEYOFF_SPLIT_PARAM_OFFSET_TVF_ENV_LEVEL
        record(1, 10, 0, 1023, 512, 512,
               blocks(4, 7)), // 657 PATCH_TONE_KEYOFF_SPLIT_PARAM_OFFSET_TVF_ENV_RATE
        record(1, 8, 0, 255, 128, 128,
               blocks(4, 7)), // 658 PATCH_TONE_KEYOFF_SPLIT_PARAM_OFFSET_TVA_ENV_LEVEL
        record(1, 10, 0, 1023, 512, 512,
               blocks(4, 7)), // 659 PATCH_TONE_KEYOFF_SPLIT_PARAM_OFFSET_TVA_ENV_RATE
        record(1, 1, 0, 1, 0, 0, blocks(4)), // 660 PATCH_TONE_TRIGGER_PRONOUNCE
        record(1, 2, 0, 2, 0, 0, blocks(4)), // 661 PATCH_TONE_KEYOFF_VELOCITY_SELECTOR
        record(1, 3, 2, 6, 4, 4, blocks(4)), // 662 PATCH_TONE_OCT_SHIFT
        record(1, 1, 0, 1, 0, 0, blocks(4)), // 663 PATCH_TONE_LINE_SELECT
        record(1, 7, 0, 127, 100, 0, blocks(4)), // 664 PATCH_TONE_LEVEL
        record(1, 7, 0, 127, 2, 0, blocks(4)), // 665 PATCH_TONE_TVA_KEYOFF_TOUCH_TBL
        record(1, 7, 0, 127, 127, 64, blocks(4)), // 666 PATCH_TONE_TVA_RATE_KEYOFF_DEPTH
        record(1, 7, 0, 127, 2, 0, blocks(4)), // 667 PATCH_TONE_TVF_KEYOFF_TOUCH_TBL
        record(1, 7, 0, 127, 127, 64, blocks(4)), // 668 PATCH_TONE_TVF_RATE_KEYOFF_DEPTH
        record(1, 7, 0, 127, 2, 0, blocks(4)), // 669 PATCH_TONE_KFF_KEYOFF_TOUCH_TBL
        record(1, 7, 0, 127, 127, 64, blocks(4)), // 670 PATCH_TONE_KFF_RATE_KEYOFF_DEPTH
        record(1, 1, 0, 1, 0, 0, blocks(4)), // 671 PATCH_TONE_SYS_FX_SEND_OVERRIDE
        record(1, 7, 0, 127, 0, 0, blocks(4)), // 672 PATCH_TONE_SYS_FX_SEND_CHO_SEND
        record(1, 7, 0, 127, 40, 0, blocks(4)), // 673 PATCH_TONE_SYS_FX_SEND_REV_SEND
        record(1, 7, 0, 127, 0, 0, blocks(4)), // 674 PATCH_TONE_SYS_FX_SEND_DEL_SEND
        record(1, 4, 0, 15, 15, 0, blocks(4)), // 675 PATCH_TONE_LFO_VIB_WAVE
        record(1, 7, 0, 127, 64, 64, blocks(4)), // 676 PATCH_TONE_LFO_VIB_RATE
        record(1, 7, 0, 127, 64, 64, blocks(4)), // 677 PATCH_TONE_LFO_VIB_AUTO_DELAY
        record(1, 7, 0, 127, 64, 64, blocks(4)), // 678 PATCH_TONE_LFO_VIB_AUTO_RISE
        record(1, 7, 0, 127, 64, 64, blocks(4)), // 679 PATCH_TONE_LFO_VIB_AUTO_DEPTH
        record(1, 7, 0, 127, 72, 64, blocks(4)), // 680 PATCH_TONE_LFO_VIB_MOD_DEPTH
        record(1, 7, 0, 127, 72, 64, blocks(4)), // 681 PATCH_TONE_LFO_VIB_AFTER_DEPTH
        record(1, 4, 0, 15, 15, 0, blocks(4)), // 682 PATCH_TONE_LFO_LFO_WAVE
        record(1, 7, 0, 127, 64, 64, blocks(4)), // 683 PATCH_TONE_LFO_LFO_RATE
        record(1, 7, 0, 127, 64, 64, blocks(4)), // 684 PATCH_TONE_LFO_LFO_FIL_AUTO_DELAY
        record(1, 7, 0, 127, 64, 64, blocks(4)), // 685 PATCH_TONE_LFO_LFO_FIL_AUTO_RISE
        record(1, 7, 0, 127, 64, 64, blocks(4)), // 686 PATCH_TONE_LFO_LFO_FIL_AUTO_DEPTH
        record(1, 7, 0, 127, 64, 64, blocks(4)), // 687 PATCH_TONE_LFO_LFO_FIL_MOD_DEPTH
        record(1, 7, 0, 127, 64, 64, blocks(4)), // 688 PATCH_TONE_LFO_LFO_FIL_AFTER_DEPTH
        record(1, 7, 0, 127, 64, 64, blocks(4)), // 689 PATCH_TONE_LFO_LFO_AMP_AUTO_DELAY
        record(1, 7, 0, 127, 64, 64, blocks(4)), // 690 PATCH_TONE_LFO_LFO_AMP_AUTO_RISE
        record(1, 7, 0, 127, 64, 64, blocks(4)), // 691 PATCH_TONE_LFO_LFO_AMP_AUTO_DEPTH
        record(1, 7, 0, 127, 64, 64, blocks(4)), // 692 PATCH_TONE_LFO_LFO_AMP_MOD_DEPTH
        record(1, 7, 0, 127, 64, 64, blocks(4)), // 693 PATCH_TONE_LFO_LFO_AMP_AFTER_DEPTH
        record(1, 7, 0, 127, 0, 0, blocks(4)), // 694 PATCH_TONE_EXTTBL_NUM
        record(1, 4, 0, 15, 0, 0, blocks(4)), // 695 PATCH_TONE_EXTTBL_TYPE
        record(1, 4, 0, 15, 0, 0, blocks(4)), // 696 PATCH_TONE_STRETCH_TUNING
        record(1, 1, 0, 1, 1, 0, blocks(4)), // 697 PATCH_TONE_CHANGED
        record(1, 1, 0, 1, 0, 0, blocks(4)), // 698 PATCH_TONE_DYNAMIC_PANNING
        record(1, 1, 0, 1, 1, 0, blocks(4)), // 699 PATCH_TONE_DSPPAN
        record(16, 7, 0, 127, 32, 0, blocks(4)), // 700 PATCH_TONE_DSP_NAME
        record(1, 14, 0, 16383, 0, 0, blocks(4)), // 701 PATCH_TONE_DSP_ALGORITHM
        record(32, 7, 0, 127, 64, 0, blocks(4)), // 702 PATCH_TONE_DSP_PARAMETER7
        record(16, 32, 0, 4294967295u, 0, 0, blocks(4)), // 703 PATCH_TONE_DSP_PARAMETER16
        record(1, 1, 0, 1, 0, 0, blocks(4)), // 704 PATCH_TONE_ACOUSTIC_SIM_HAMMER_RESPONSE_ENABLE
        record(1, 4, 0, 3, 1, 0, blocks(4)), // 705 PATCH_TONE_ACOUSTIC_SIM_HAMMER_RESPONSE_TABLE
        record(1, 1, 0, 1, 0, 0, blocks(4)), // 706 PATCH_TONE_ACOUSTIC_SIM_HAMMER_TOUCH_TABLE
        record(1, 1, 0, 1, 0, 0, blocks(4)), // 707 PATCH_TONE_ACOUSTIC_SIM_LID_SIMULATOR_ENABLE
        record(1, 4, 0, 9, 0, 0, blocks(4)), // 708 PATCH_TONE_ACOUSTIC_SIM_LID_SIMULATOR_TABLE
        record(1, 7, 0, 127, 100, 0, blocks(4)), // 709 PATCH_TONE_ACOUSTIC_SIM_LID_SIMULATOR_DEPTH
        record(1, 2, 0, 3, 0, 0, blocks(4)), // 710 PATCH_TONE_ACOUSTIC_SIM_RESONATOR_NUMBER
        record(1, 1, 0, 1, 0, 0, blocks(4)), // 711 PATCH_TONE_ACOUSTIC_SIM_DAMPER_RESO_ENABLE
        record(1, 1, 0, 1, 0, 0, blocks(4)), // 712 PATCH_TONE_ACOUSTIC_SIM_STRING_RESO_ENABLE
        record(1, 7, 0, 127, 100, 0, blocks(4)), // 713 PATCH_TONE_ACOUSTIC_SIM_DAMPER_RESO_DEPTH
        record(1, 7, 0, 127, 100, 0, blocks(4)), // 714 PATCH_TONE_ACOUSTIC_SIM_STRING_RESO_DEPTH
        record(1, 1, 0, 1, 1, 0, blocks(4)), // 715 PATCH_TONE_ACOUSTIC_SIM_DAMPER_RESO_NOISE_ENABLE
        record(1, 7, 0, 127, 0, 0, blocks(4)), // 716 PATCH_TONE_ADDITIONAL_PORTAMENTO_TIME
        record(1, 2, 0, 2, 0, 0, blocks(4)), // 717 PATCH_TONE_ADDITIONAL_PORTAMENTO_MODE
        record(1, 1, 0, 1, 0, 0, blocks(4)), // 718 PATCH_TONE_ADDITIONAL_LEGATO_ONOFF
        record(1, 1, 0, 1, 0, 0, blocks(4)), // 719 PATCH_TONE_ADDITIONAL_MONOMODE_ONOFF
        record(1, 4, 0, 15, 2, 0, blocks(4)), // 720 PATCH_TONE_ADDITIONAL_DATA_VERSION
        record(1, 4, 2, 6, 4, 4, blocks(4)), // 721 PATCH_TONE_ADDITIONAL_KEY_OCT_SHIFT
        record(1, 8, 0, 1, 0, 0, blocks(4)), // 722 PATCH_TONE_ADDITIONAL_CHROMATIC
        record(1, 7, 0, 127, 0, 0, blocks(4)), // 723 PATCH_TONE_ADDITIONAL_BANK_MSB
        record(1, 7, 0, 127, 0, 0, blocks(4)), // 724 PATCH_TONE_ADDITIONAL_BANK_LSB
        record(1, 7, 0, 127, 0, 0, blocks(4)), // 725 PATCH_TONE_ADDITIONAL_PROG_CHANGE
        record(1, 32, 0, 1, 0, 0, blocks(4)), // 726 PATCH_TONE_ADDITIONAL_RESERVED_1
        record(1, 32, 0, 1, 0, 0, blocks(4)), // 727 PATCH_TONE_ADDITIONAL_RESERVED_2
        record(1, 32, 0, 1, 0, 0, blocks(4)), // 728 PATCH_TONE_ADDITIONAL_PITCH_BEND_MODE
        record(1, 32, 0, 16777215, 0, 0, blocks(4)), // 729 PATCH_TONE_ADDITIONAL_XG_BANKPROG
        record(1, 1, 0, 1, 1, 0, blocks(2, 6)), // 730 PATCH_LAYERTONE_OSC_ONOFF
        record(1, 16, 0, 65535, 0, 0, blocks(2, 6)), // 731 PATCH_LAYERTONE_OSC_SPLIT_NUMBER
        record(1, 16, 0, 65535, 0, 0, blocks(2, 6)), // 732 PATCH_LAYERTONE_OSC_SPLIT_UI_NUMBER
        record(1, 1, 0, 1, 0, 0, blocks(2, 6)), // 733 PATCH_LAYERTONE_OSC_PRONOUNCIATION_KEYOFF
        record(1, 7, 0, 127, 0, 0, blocks(2, 6)), // 734 PATCH_LAYERTONE_OSC_KEY_RANGE_LOW
        record(1, 7, 0, 127, 127, 0, blocks(2, 6)), // 735 PATCH_LAYERTONE_OSC_KEY_RANGE_HIGH
        record(1, 7, 0, 127, 0, 0, blocks(2, 6)), // 736 PATCH_LAYERTONE_OSC_VELOCITY_RANGE_LOW
        record(1, 7, 0, 127, 127, 0, blocks(2, 6)), // 737 PATCH_LAYERTONE_OSC_VELOCITY_RANGE_HIGH
        record(1, 1, 0, 1, 1, 0, blocks(2, 6)), // 738 PATCH_LAYERTONE_OSC_DSP
        record(1, 7, 0, 127, 127, 0, blocks(2, 6)), // 739 PATCH_LAYERTONE_OSC_REVERB_SEND
        record(1, 7, 0, 127, 127, 0, blocks(2, 6)), // 740 PATCH_LAYERTONE_OSC_CHORUS_SEND
        record(1, 7, 0, 127, 127, 0, blocks(2, 6)), // 741 PATCH_LAYERTONE_OSC_DELAY_SEND
        record(1, 8, 0, 255, 128, 0, blocks(2, 6)), // 742 PATCH_LAYERTONE_OSC_PITCH_LFO_LAYER_DEPTH
        record(1, 8, 0, 255, 128, 0,
               blocks(2, 6)), // 743 PATCH_LAYERTONE_OSC_FILTER_LFO_LAYER_DEPTH
        record(1, 8, 0, 255, 128, 0, blocks(2, 6)), // 744 PATCH_LAYERTONE_OSC_AMP_LFO_LAYER_DEPTH
        record(1, 7, 0, 127, 64, 64,
               blocks(2, 6)), // 745 PATCH_LAYERTONE_OSC_PITCH_PITCH_KEYCENT_PITCH_KEY
        record(1, 16, 0, 65535, 0, 0,
               blocks(2, 6)), // 746 PATCH_LAYERTONE_OSC_PITCH_PITCH_KEYCENT_PITCH_CENT
        record(1, 3, 2, 6, 4, 4, blocks(2, 6)), // 747 PATCH_LAYERTONE_OSC_PITCH_OCTAVE_SHIFT
        record(1, 8, 0, 255, 192, 128, blocks(2, 6)), // 748 PATCH_LAYERTONE_OSC_PITCH_KEY_FOLLOW
        record(1, 7, 0, 127, 60, 0, blocks(2, 6)), // 749 PATCH_LAYERTONE_OSC_PITCH_KEY_FOLLOW_BASE
        record(1, 15, 0, 511, 256, 256,
               blocks(2, 6, 4)), // 750 PATCH_LAYERTONE_OSC_PITCH_PITCH_ENVELOPE_LEVEL
        record(1, 7, 0, 127, 0, 0,
               blocks(2, 6, 4)), // 751 PATCH_LAYERTONE_OSC_PITCH_PITCH_ENVELOPE_TIME
        record(1, 5, 0, 24, 12, 12, blocks(2, 6)), // 752 PATCH_LAYERTONE_OSC_PITCH_SPLIT_SHIFT
        record(1, 3, 0, 4, 0, 0, blocks(2, 6)), // 753 PATCH_LAYERTONE_OSC_FILTER_TYPE
        record(1, 7, 0, 127, 127, 0, blocks(2, 6)), // 754 PATCH_LAYERTONE_OSC_FILTER_CUTOFF
        record(1, 7, 0, 127, 0, 0, blocks(2, 6)), // 755 PATCH_LAYERTONE_OSC_FILTER_RESONANCE
        record(1, 7, 0, 127, 127, 64,
               blocks(2, 6)), // 756 PATCH_LAYERTONE_OSC_FILTER_TOUCH_SENSITIVITY
        record(1, 8, 0, 255, 128, 128, blocks(2, 6)), // 757 PATCH_LAYERTONE_OSC_FILTER_KEY_FOLLOW
        record(1, 7, 0, 127, 60, 0, blocks(2, 6)), // 758 PATCH_LAYERTONE_OSC_FILTER_KEY_FOLLOW_BASE
        record(1, 7, 0, 127, 127, 0, blocks(2, 6)), // 759 PATCH_LAYERTONE_OSC_FILTER_ENVELOPE_DEPTH
        record(1, 7, 0, 127, 0, 0,
               blocks(2, 6, 7)), // 760 PATCH_LAYERTONE_OSC_FILTER_FILTER_ENVELOPE_LEVEL
        record(1, 7, 0, 127, 0, 0,
               blocks(2, 6, 7)), // 761 PATCH_LAYERTONE_OSC_FILTER_FILTER_ENVELOPE_TIME
        record(1, 7, 0, 127, 100, 0, blocks(2, 6)), // 762 PATCH_LAYERTONE_OSC_AMP_VOLUME
        record(1, 7, 0, 127, 64, 64, blocks(2, 6)), // 763 PATCH_LAYERTONE_OSC_AMP_PAN
        record(1, 7, 0, 127, 127, 64,
               blocks(2, 6)), // 764 PATCH_LAYERTONE_OSC_AMP_TOUCH_SENSITIVITY
        record(1, 8, 0, 255, 128, 128, blocks(2, 6)), // 765 PATCH_LAYERTONE_OSC_AMP_KEY_FOLLOW
        record(1, 7, 0, 127, 60, 0, blocks(2, 6)), // 766 PATCH_LAYERTONE_OSC_AMP_KEY_FOLLOW_BASE
        record(1, 7, 0, 127, 0, 0,
               blocks(2, 6, 7)), // 767 PATCH_LAYERTONE_OSC_AMP_AMP_ENVELOPE_LEVEL
        record(1, 7, 0, 127, 0, 0,
               blocks(2, 6, 7)), // 768 PATCH_LAYERTONE_OSC_AMP_AMP_ENVELOPE_TIME
        record(1, 8, 0, 255, 128, 128,
               blocks(2, 6)), // 769 PATCH_LAYERTONE_OSC_ADDITIONAL_FILTER_HIGH_KEY_FOLLOW
        record(1, 7, 0, 127, 60, 0,
               blocks(2, 6)), // 770 PATCH_LAYERTONE_OSC_ADDITIONAL_FILTER_HIGH_KEY_FOLLOW_BASE
        record(1, 8, 0, 255, 128, 128,
               blocks(2, 6)), // 771 PATCH_LAYERTONE_OSC_ADDITIONAL_AMP_HIGH_KEY_FOLLOW
        record(1, 7, 0, 127, 60, 0,
               blocks(2, 6)), // 772 PATCH_LAYERTONE_OSC_ADDITIONAL_AMP_HIGH_KEY_FOLLOW_BASE
        record(1, 7, 0, 127, 64, 64,
               blocks(2, 6)), // 773 PATCH_LAYERTONE_OSC_ADDITIONAL_FILTER_ENV_DECAY_TIME_KEY_FOLLOW
        record(1, 7, 0, 127, 64, 64,
               blocks(2, 6)), // 774 PATCH_LAYERTONE_OSC_ADDITIONAL_AMP_ENV_DECAY_TIME_KEY_FOLLOW
        record(1, 7, 0, 127, 100, 0, blocks(2)), // 775 PATCH_LAYERTONE_VOLUME
        record(1, 5, 0, 31, 0, 0, blocks(2)), // 776 PATCH_LAYERTONE_DETUNE_NUMBER
        record(3, 1, 0, 1, 0, 0, blocks(2)), // 777 PATCH_LAYERTONE_PITCH_LOCK
        record(1, 2, 0, 2, 0, 0, blocks(2)), // 778 PATCH_LAYERTONE_MODE
        record(1, 4, 0, 15, 0, 0, blocks(2)), // 779 PATCH_LAYERTONE_LFO_VIB_WAVE
        record(1, 7, 0, 127, 64, 0, blocks(2)), // 780 PATCH_LAYERTONE_LFO_VIB_RATE
        record(1, 7, 0, 127, 0, 0, blocks(2)), // 781 PATCH_LAYERTONE_LFO_VIB_AUTO_DELAY
        record(1, 7, 0, 127, 0, 0, blocks(2)), // 782 PATCH_LAYERTONE_LFO_VIB_AUTO_RISE
        record(1, 8, 0, 255, 128, 128, blocks(2)), // 783 PATCH_LAYERTONE_LFO_VIB_AUTO_DEPTH
        record(1, 7, 0, 127, 72, 0, blocks(2)), // 784 PATCH_LAYERTONE_LFO_VIB_MOD_DEPTH
        record(1, 7, 0, 127, 72, 64, blocks(2)), // 785 PATCH_LAYERTONE_LFO_VIB_AFTER_DEPTH
        record(1, 4, 0, 15, 0, 0, blocks(2)), // 786 PATCH_LAYERTONE_LFO_LFO_WAVE
        record(1, 7, 0, 127, 64, 0, blocks(2)), // 787 PATCH_LAYERTONE_LFO_LFO_RATE
        record(1, 7, 0, 127, 0, 0, blocks(2)), // 788 PATCH_LAYERTONE_LFO_LFO_FIL_AUTO_DELAY
        record(1, 7, 0, 127, 0, 0, blocks(2)), // 789 PATCH_LAYERTONE_LFO_LFO_FIL_AUTO_RISE
        record(1, 8, 0, 255, 128, 128, blocks(2)), // 790 PATCH_LAYERTONE_LFO_LFO_FIL_AUTO_DEPTH
        record(1, 7, 0, 127, 64, 0, blocks(2)), // 791 PATCH_LAYERTONE_LFO_LFO_FIL_MOD_DEPTH
        record(1, 7, 0, 127, 64, 64, blocks(2)), // 792 PATCH_LAYERTONE_LFO_LFO_FIL_AFTER_DEPTH
        record(1, 7, 0, 127, 0, 0, blocks(2)), // 793 PATCH_LAYERTONE_LFO_LFO_AMP_AUTO_DELAY
        record(1, 7, 0, 127, 0, 0, blocks(2)), // 794 PATCH_LAYERTONE_LFO_LFO_AMP_AUTO_RISE
        record(1, 8, 0, 255, 128, 128, blocks(2)), // 795 PATCH_LAYERTONE_LFO_LFO_AMP_AUTO_DEPTH
        record(1, 7, 0, 127, 64, 0, blocks(2)), // 796 PATCH_LAYERTONE_LFO_LFO_AMP_MOD_DEPTH
        record(1, 7, 0, 127, 64, 64, blocks(2)), // 797 PATCH_LAYERTONE_LFO_LFO_AMP_AFTER_DEPTH
        record(1, 32, 0, 1, 0, 0, blocks(2)), // 798 PATCH_LAYERTONE_ADDITIONAL_RESERVED_0
        record(1, 7, 0, 127, 0, 0, blocks(128)), // 799 PATCH_DRUM_INSTRUMENTS_ASSIGN_GROUP
        record(1, 2, 0, 2, 0, 0, blocks(128)), // 800 PATCH_DRUM_INSTRUMENTS_LINE_SELECT
        record(1, 1, 0, 1, 0, 0, blocks(128)), // 801 PATCH_DRUM_INSTRUMENTS_RX_NOTEOFF
        record(1, 2, 0, 3, 0, 0, blocks(128)), // 802 PATCH_DRUM_INSTRUMENTS_DCO_NUMBER
        record(1, 1, 0, 1, 0, 0, blocks(128)), // 803 PATCH_DRUM_INSTRUMENTS_MUTE
        record(1, 16, 0, 65535, 0, 0,
               blocks(128)), // 804 PATCH_DRUM_INSTRUMENTS_PITCH_PITCH_KEY_CENT
        record(1, 8, 0, 255, 128, 128, blocks(128)), // 805 PATCH_DRUM_INSTRUMENTS_TVF_CUTOFF
        record(1, 8, 0, 255, 128, 128, blocks(128)), // 806 PATCH_DRUM_INSTRUMENTS_TVF_RESONANCE
        record(1, 7, 0, 127, 127, 0, blocks(128)), // 807 PATCH_DRUM_INSTRUMENTS_TVF_ENVELOPE_DEPTH
        record(1, 7, 0, 127, 127, 0, blocks(128)), // 808 PATCH_DRUM_INSTRUMENTS_VOLUME
        record(1, 7, 0, 127, 64, 64, blocks(128)), // 809 PATCH_DRUM_INSTRUMENTS_PAN
        record(1, 7, 0, 127, 0, 0, blocks(128)), // 810 PATCH_DRUM_INSTRUMENTS_CHORUS_SEND
        record(1, 7, 0, 127, 40, 0, blocks(128)), // 811 PATCH_DRUM_INSTRUMENTS_REVERB_SEND
        record(1, 7, 0, 127, 0, 0, blocks(128)), // 812 PATCH_DRUM_INSTRUMENTS_DELAY_SEND
        record(1, 1, 0, 1, 1, 0, blocks(128)), // 813 PATCH_DRUM_INSTRUMENTS_DSP
        record(1, 14, 0, 16383, 0, 0, blocks(128)), // 814 PATCH_DRUM_INSTRUMENTS_SPLITS_UI_NUMBER
        record(1, 8, 0, 255, 128, 128,
               blocks(128, 3)), // 815 PATCH_DRUM_INSTRUMENTS_PITCH_ENVELOPE_LEVEL
        record(1, 10, 0, 1023, 512, 512,
               blocks(128, 3)), // 816 PATCH_DRUM_INSTRUMENTS_PITCH_ENVELOPE_RATE
        record(1, 8, 0, 255, 128, 128,
               blocks(128)), // 817 PATCH_DRUM_INSTRUMENTS_TVF_ENVELOPE_INIT_LEVEL
        record(1, 8, 0, 255, 128, 128,
               blocks(128)), // 818 PATCH_DRUM_INSTRUMENTS_TVF_ENVELOPE_ATTACK_TIME
        record(1, 8, 0, 255, 128, 128,
               blocks(128)), // 819 PATCH_DRUM_INSTRUMENTS_TVF_ENVELOPE_ATTACK_LEVEL
        record(1, 8, 0, 255, 128, 128,
               blocks(128)), // 820 PATCH_DRUM_INSTRUMENTS_TVF_ENVELOPE_DECAY_TIME
        record(1, 8, 0, 255, 128, 128,
               blocks(128)), // 821 PATCH_DRUM_INSTRUMENTS_TVF_ENVELOPE_DECAY_LEVEL
        record(1, 8, 0, 255, 128, 128,
               blocks(128)), // 822 PATCH_DRUM_INSTRUMENTS_TVA_ENVELOPE_INIT_LEVEL
        record(1, 8, 0, 255, 128, 128,
               blocks(128)), // 823 PATCH_DRUM_INSTRUMENTS_TVA_ENVELOPE_ATTACK_TIME
        record(1, 8, 0, 255, 128, 128,
               blocks(128)), // 824 PATCH_DRUM_INSTRUMENTS_TVA_ENVELOPE_ATTACK_LEVEL
        record(1, 8, 0, 255, 128, 128,
               blocks(128)), // 825 PATCH_DRUM_INSTRUMENTS_TVA_ENVELOPE_DECAY_TIME
        record(1, 8, 0, 255, 128, 128,
               blocks(128)), // 826 PATCH_DRUM_INSTRUMENTS_TVA_ENVELOPE_DECAY_LEVEL
        record(1, 8, 0, 1, 0, 0, blocks(128)), // 827 PATCH_DRUM_INSTRUMENTS_ADDITIONAL_RESERVED_0
        record(1, 14, 0, 16383, 0, 0, blocks(128, 16)), // 828 PATCH_DRUM_INSTRUMENTS_SPLITS_NUMBER
        record(1, 7, 0, 127, 0, 0,
               blocks(128, 16)), // 829 PATCH_DRUM_INSTRUMENTS_SPLITS_VELOCITY_RANGE_LOW
        record(1, 7, 0, 127, 127, 0,
               blocks(128, 16)), // 830 PATCH_DRUM_INSTRUMENTS_SPLITS_VELOCITY_RANGE_HIGH
        record(1, 8, 0, 255, 128, 0, blocks(128, 16)), // 831 PATCH_DRUM_INSTRUMENTS_SPLITS_VOLUME
        record(1, 7, 0, 127, 64, 64, blocks(128, 16)), // 832 PATCH_DRUM_INSTRUMENTS_SPLITS_PAN
        record(1, 2, 0, 3, 3, 0, blocks(128, 16)), // 833 PATCH_DRUM_INSTRUMENTS_SPLITS_LFO_SELECT
        record(1, 32, 0, 1, 0, 0), // 834 PATCH_DRUM_ADDITIONAL_RESERVED_0
        record(1, 4, 0, 15, 0, 0), // 835 PATCH_DRUM_LFO_VIB_WAVE
        record(1, 7, 0, 127, 64, 0), // 836 PATCH_DRUM_LFO_VIB_RATE
        record(1, 7, 0, 127, 0, 0), // 837 PATCH_DRUM_LFO_VIB_AUTO_DELAY
        record(1, 7, 0, 127, 0, 0), // 838 PATCH_DRUM_LFO_VIB_AUTO_RISE
        record(1, 8, 0, 255, 128, 128), // 839 PATCH_DRUM_LFO_VIB_AUTO_DEPTH
        record(1, 7, 0, 127, 72, 0), // 840 PATCH_DRUM_LFO_VIB_MOD_DEPTH
        record(1, 7, 0, 127, 72, 64), // 841 PATCH_DRUM_LFO_VIB_AFTER_DEPTH
        record(1, 4, 0, 15, 0, 0), // 842 PATCH_DRUM_LFO_LFO_WAVE
        record(1, 7, 0, 127, 64, 0), // 843 PATCH_DRUM_LFO_LFO_RATE
        record(1, 7, 0, 127, 0, 0), // 844 PATCH_DRUM_LFO_LFO_FIL_AUTO_DELAY
        record(1, 7, 0, 127, 0, 0), // 845 PATCH_DRUM_LFO_LFO_FIL_AUTO_RISE
        record(1, 8, 0, 255, 128, 128), // 846 PATCH_DRUM_LFO_LFO_FIL_AUTO_DEPTH
        record(1, 7, 0, 127, 64, 0), // 847 PATCH_DRUM_LFO_LFO_FIL_MOD_DEPTH
        record(1, 7, 0, 127, 64, 64), // 848 PATCH_DRUM_LFO_LFO_FIL_AFTER_DEPTH
        record(1, 7, 0, 127, 0, 0), // 849 PATCH_DRUM_LFO_LFO_AMP_AUTO_DELAY
        record(1, 7, 0, 127, 0, 0), // 850 PATCH_DRUM_LFO_LFO_AMP_AUTO_RISE
        record(1, 8, 0, 255, 128, 128), // 851 PATCH_DRUM_LFO_LFO_AMP_AUTO_DEPTH
        record(1, 7, 0, 127, 64, 0), // 852 PATCH_DRUM_LFO_LFO_AMP_MOD_DEPTH
        record(1, 7, 0, 127, 64, 64), // 853 PATCH_DRUM_LFO_LFO_AMP_AFTER_DEPTH
};
