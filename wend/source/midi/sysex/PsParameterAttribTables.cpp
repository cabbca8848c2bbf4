// One attribute record per parameter id, in id order; ids without a key hold `unkeyed`.
// Constant data: complete before main and never written, so no initialisation order
// between translation units can bite.

#include "ParameterAttribRecords.h"

using nuv::lodge::sysex::PS::ParameterAttrib;
using namespace nuv::lodge::sysex::PS::records;

// A row's position is its parameter id, so rows may not be moved or dropped: one missing row would
// shift each later record to the id before it and leave the last one default-built, with element
// count 0. Gaps are filled with unkeyed rows instead, as for ids 8 to 15, 23 to 47 and 77 to 127.
// The extern declaration in ParameterAttrib.h is seen first and gives this constexpr array
// external linkage; without it the array would be local to this file and the lookup could not
// link. The bound must match that declaration.
constexpr ParameterAttrib PsSystemParameterAttribTable[208] = {
        record(8, 7, 0, 127, 32, 0), // 0 SYSTEM_MODEL_NAME
        record(1, 7, 0, 127, 0, 0), // 1 SYSTEM_MODEL
        record(5, 7, 0, 127, 0, 0), // 2 SYSTEM_VERSION_IROM_RELEASE_VERSION
        record(10, 7, 0, 127, 0, 0), // 3 SYSTEM_VERSION_IROM_TIMESTAMP
        record(5, 7, 0, 127, 0, 0), // 4 SYSTEM_VERSION_XROM_RELEASE_VERSION
        record(10, 7, 0, 127, 0, 0), // 5 SYSTEM_VERSION_XROM_TIMESTAMP
        record(5, 7, 0, 127, 0, 0), // 6 SYSTEM_VERSION_SCPU_RELEASE_VERSION
        record(10, 7, 0, 127, 0, 0), // 7 SYSTEM_VERSION_SCPU_TIMESTAMP
        unkeyed, // 8
        unkeyed, // 9
        unkeyed, // 10
        unkeyed, // 11
        unkeyed, // 12
        unkeyed, // 13
        unkeyed, // 14
        unkeyed, // 15
        record(1, 7, 0, 127, 0, 0), // 16 SYSTEM_KEYBOARD_EVENT_VEL
        record(1, 7, 0, 127, 0, 0), // 17 SYSTEM_KEYBOARD_EVENT_KEYNUM
        record(1, 1, 0, 1, 0, 0), // 18 SYSTEM_SWITCH_EVENT_ONOFF
        record(1, 14, 0, 16383, 0, 0), // 19 SYSTEM_SWITCH_EVENT_SWNUM
        record(1, 14, 0, 16383, 0, 0), // 20 SYSTEM_CONTROLLER_EVENT
        record(1, 14, 0, 16383, 0, 0), // 21 SYSTEM_CONTROLLER_EVENT_CODE
        record(1, 1, 0, 1, 0, 0), // 22 SYSTEM_WRITE_KEYSCANNER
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
        record(1, 32, 0, 4294967295u, 0, 0), // 48 SYSTEM_MEM_ADRS
        record(1, 8, 0, 255, 0, 0), // 49 SYSTEM_MEM_BYTE_DATA
        record(1, 16, 0, 65535, 0, 0), // 50 SYSTEM_MEM_HALF_DATA
        record(1, 32, 0, 4294967295u, 0, 0), // 51 SYSTEM_MEM_WORD_DATA
        record(1, 1, 0, 0, 0, 0), // 52 SYSTEM_KEYSCAN_TOUCH_STORE
        record(1, 8, 0, 255, 0, 0), // 53 SYSTEM_FUNCTION_CALL_USER
        record(1, 8, 0, 255, 0, 0), // 54 SYSTEM_FUNCTION_CALL_FUNCTION
        record(1, 32, 0, 4294967295u, 0, 0), // 55 SYSTEM_FUNCTION_CALL_ARG0
        record(1, 32, 0, 4294967295u, 0, 0), // 56 SYSTEM_FUNCTION_CALL_ARG1
        record(1, 1, 0, 1, 0, 0), // 57 SYSTEM_FUNCTION_CALL_EXEC
        record(1, 9, 0, 255, 0, 0), // 58 SYSTEM_DSP_PARAM_ADRS
        record(1, 20, 0, 1048575, 0, 0), // 59 SYSTEM_DSP_PARAM_DATA
        record(1, 9, 0, 255, 0, 0), // 60 SYSTEM_DSP_PBRAM_ADRS
        record(1, 20, 0, 1048575, 0, 0), // 61 SYSTEM_DSP_PBRAM_DATA
        record(1, 8, 0, 255, 0, 0), // 62 SYSTEM_DSP_WRAM_ADRS
        record(1, 32, 0, 4294967295u, 0, 0), // 63 SYSTEM_DSP_WRAM_DATA
        record(1, 9, 0, 255, 0, 0), // 64 SYSTEM_DSP_DRAM_ADRS
        record(1, 32, 0, 4294967295u, 0, 0), // 65 SYSTEM_DSP_DRAM_DATA
        record(1, 8, 0, 255, 0, 0), // 66 SYSTEM_DSP_TRAM_ADRS
        record(1, 20, 0, 1048575, 0, 0), // 67 SYSTEM_DSP_TRAM_DATA
        record(1, 11, 0, 2047, 0, 0), // 68 SYSTEM_DSP_MPRAM_ADRS
        record(1, 32, 0, 4294967295u, 0, 0), // 69 SYSTEM_DSP_MPRAM_DATA
        record(1, 8, 0, 255, 0, 0), // 70 SYSTEM_DSP_VARAM_ADRS
        record(1, 16, 0, 65535, 0, 0), // 71 SYSTEM_DSP_VARAM_DATA_H
        record(1, 16, 0, 65535, 0, 0), // 72 SYSTEM_DSP_VARAM_DATA_L
        record(1, 5, 0, 31, 0, 0), // 73 SYSTEM_DSP_VBRAM_ADRS
        record(1, 14, 0, 16383, 0, 0), // 74 SYSTEM_DSP_VBRAM_DATA_H
        record(1, 32, 0, 4294967295u, 0, 0), // 75 SYSTEM_DSP_VBRAM_DATA_L
        record(1, 1, 0, 1, 0, 0), // 76 SYSTEM_STRETCH_TUNING_MODE
        unkeyed, // 77
        unkeyed, // 78
        unkeyed, // 79
        unkeyed, // 80
        unkeyed, // 81
        unkeyed, // 82
        unkeyed, // 83
        unkeyed, // 84
        unkeyed, // 85
        unkeyed, // 86
        unkeyed, // 87
        unkeyed, // 88
        unkeyed, // 89
        unkeyed, // 90
        unkeyed, // 91
        unkeyed, // 92
        unkeyed, // 93
        unkeyed, // 94
        unkeyed, // 95
        unkeyed, // 96
        unkeyed, // 97
        unkeyed, // 98
        unkeyed, // 99
        unkeyed, // 100
        unkeyed, // 101
        unkeyed, // 102
        unkeyed, // 103
        unkeyed, // 104
        unkeyed, // 105
        unkeyed, // 106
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
        record(1, 1, 0, 1, 0, 0), // 128 SYSTEM_PHONE_JACK
        record(1, 7, 0, 127, 0, 0), // 129 SYSTEM_PANEL_VOLUME
        record(1, 1, 0, 1, 0, 0), // 130 SYSTEM_DAMPER_PEDAL_ONOFF
        record(1, 2, 0, 3, 0, 0), // 131 SYSTEM_DAMPER_PEDAL_HALF
        record(1, 7, 0, 127, 0, 0), // 132 SYSTEM_DAMPER_PEDAL_ANALOG
        record(1, 1, 0, 1, 0, 0), // 133 SYSTEM_ASGN_PEDAL_ONOFF
        record(1, 1, 0, 1, 0, 0), // 134 SYSTEM_SOFT_PEDAL_ONOFF
        record(1, 1, 0, 1, 0, 0), // 135 SYSTEM_SOSTENUTO_PEDAL_ONOFF
        record(1, 14, 0, 16383, 8192, 0), // 136 SYSTEM_PITCH_BENDER
        record(1, 8, 0, 91, 0, 0), // 137 SYSTEM_RESO_KEY
        record(1, 16, 0, 65535, 0, 0), // 138 SYSTEM_RESO_DAMPER_ENVELOPE_CURRENT
        record(1, 16, 0, 65535, 0, 0), // 139 SYSTEM_RESO_DAMPER_ENVELOPE_TARGET
        record(1, 16, 0, 65535, 0, 0), // 140 SYSTEM_RESO_DAMPER_ENVELOPE_RATE
        record(1, 16, 0, 65535, 0, 0), // 141 SYSTEM_RESO_DAMPER_ENVELOPE_RATE_LINEAR_BIAS
        record(1, 16, 0, 65535, 0, 0), // 142 SYSTEM_RESO_DAMPER_ENVELOPE_ATTACK_RATE
        record(1, 16, 0, 65535, 0, 0), // 143 SYSTEM_RESO_RESONANCE_ENVELOPE_CURRENT
        record(1, 16, 0, 65535, 0, 0), // 144 SYSTEM_RESO_RESONANCE_ENVELOPE_TARGET
        record(1, 16, 0, 65535, 0, 0), // 145 SYSTEM_RESO_RESONANCE_ENVELOPE_RATE
        record(1, 16, 0, 65535, 0, 0), // 146 SYSTEM_RESO_RESONANCE_ENVELOPE_RATE_LINEAR_BIAS
        record(1, 16, 0, 65535, 0, 0), // 147 SYSTEM_RESO_RESONANCE_ENVELOPE_ATTACK_RATE
        record(1, 16, 0, 65535, 0, 0), // 148 SYSTEM_RESO_HIGH_PASS_FILTER
        record(1, 16, 0, 65535, 0, 0), // 149 SYSTEM_RESO_COMB_FILTER_WRITE_ADDRESS
        record(1, 16, 0, 65535, 0, 0), // 150 SYSTEM_RESO_COMB_FILTER_READ_ADDRESS
        record(1, 16, 0, 65535, 0, 0), // 151 SYSTEM_RESO_COMB_FILTER_FEEDBACK
        record(1, 16, 0, 65535, 0, 0), // 152 SYSTEM_RESO_TOTAL_VOLUME_CURRENT
        record(1, 16, 0, 65535, 0, 0), // 153 SYSTEM_RESO_TOTAL_VOLUME_TARGET
        record(1, 16, 0, 65535, 0, 0), // 154 SYSTEM_RESO_TOTAL_VOLUME_RATE
        record(1, 7, 0, 3, 0, 0), // 155 SYSTEM_FIR_TARGET
        record(1, 10, 0, 1023, 0, 0), // 156 SYSTEM_FIR_ADRS
        record(1, 20, 0, 1048575, 0, 0), // 157 SYSTEM_FIR_DATA
        record(1, 1, 0, 1, 1, 0), // 158 SYSTEM_MIDI_TEST_CTRL_FLAG
        record(1, 8, 0, 255, 128, 0), // 159 SYSTEM_MIDI_TEST_VOL_L_OFFSET
        record(1, 8, 0, 255, 128, 0), // 160 SYSTEM_MIDI_TEST_VOL_R_OFFSET
        record(1, 32, 0, 4294967295u, 0, 0), // 161 SYSTEM_SEQ_FREE_SIZE
        record(1, 32, 0, 4294967295u, 0, 0), // 162 SYSTEM_ML_FREE_SIZE
        record(1, 32, 0, 4294967295u, 196608, 0), // 163 SYSTEM_ML_MAX_SIZE
        record(1, 7, 0, 127, 0, 0), // 164 SYSTEM_DELETE_SEQ
        record(1, 7, 0, 127, 0, 0), // 165 SYSTEM_DELETE_ML
        record(1, 7, 0, 127, 0, 0), // 166 SYSTEM_MEMORIZE_FLASH
        record(1, 7, 0, 127, 0, 0), // 167 SYSTEM_PS_CATEGORY
        record(1, 7, 0, 127, 0, 0), // 168 SYSTEM_PS_MEMORY
        record(1, 14, 0, 16383, 1, 0), // 169 SYSTEM_PS_NUMBER
        record(4, 14, 0, 16383, 0, 0), // 170 SYSTEM_PS_BLOCK
        record(1, 14, 0, 16383, 0, 0), // 171 SYSTEM_PS_INDEX
        record(1, 14, 0, 16383, 0, 0), // 172 SYSTEM_PS_ID
        record(2, 32, 0, 4294967295u, 0, 0), // 173 SYSTEM_PARAMETER_BIT_PLACEMENT
        record(1, 32, 0, 4294967295u, 0, 0), // 174 SYSTEM_CURRENT_PS_STRUCT_SIZE
        record(1, 1, 0, 1, 0, 0), // 175 SYSTEM_CURRENT_PS_EXISTENCE
        record(1, 32, 0, 4294967295u, 0, 0), // 176 SYSTEM_CURRENT_PS_SIZE
        record(16, 8, 0, 127, 32, 0), // 177 SYSTEM_CURRENT_PS_NAME
        record(1, 32, 0, 4294967295u, 0, 0), // 178 SYSTEM_MAX_PS_SIZE
        record(1, 32, 0, 4294967295u, 0, 0), // 179 SYSTEM_AREA_SIZE
        record(1, 32, 0, 4294967295u, 0, 0), // 180 SYSTEM_AVAILABLE_SIZE
        record(1, 32, 0, 4294967295u, 0, 0), // 181 SYSTEM_FREE_SIZE
        record(1, 14, 0, 65535, 0, 0), // 182 SYSTEM_MAX_PS_NUMBER
        record(1, 2, 0, 2, 0, 0), // 183 SYSTEM_BULK_SESSION_ENABLE
        record(1, 14, 0, 16383, 20, 0), // 184 SYSTEM_BULK_SESSION_ONEWAY_MIN_INTERVAL
        record(1, 14, 0, 16383, 2048, 0), // 185 SYSTEM_BULK_SESSION_ONEWAY_MAX_INTERVAL
        record(1, 14, 0, 16383, 20, 0), // 186 SYSTEM_BULK_SESSION_ONEWAY_CURRENT_INTERVAL
        record(1, 14, 0, 16383, 128, 0), // 187 SYSTEM_BULK_SESSION_ONEWAY_MAX_DATA_LENGTH
        record(1, 14, 0, 16383, 128, 0), // 188 SYSTEM_BULK_SESSION_ONEWAY_CURENT_DATA_LENGTH
        record(1, 14, 0, 16383, 2048, 0), // 189 SYSTEM_BULK_SESSION_HANDSHAKE_MAX_INTERVAL
        record(1, 14, 0, 16383, 128, 0), // 190 SYSTEM_BULK_SESSION_HANDSHAKE_MAX_DATA_LENGTH
        record(1, 14, 0, 16383, 128, 0), // 191 SYSTEM_BULK_SESSION_HANDSHAKE_CURRNET_DATA_LENGTH
        record(1, 7, 0, 127, 3, 0), // 192 SYSTEM_BULK_SESSION_HANDSHAKE_RETRY_NUMBER
        record(1, 1, 0, 1, 0, 0), // 193 SYSTEM_CLEAR_IPS_TEST_BUFFER
        record(256, 7, 0, 127, 0, 0), // 194 SYSTEM_IPS_TEST_BUFFER
        record(1, 7, 0, 255, 0, 0), // 195 SYSTEM_UIM_MODE
        record(1, 7, 0, 127, 0, 0), // 196 SYSTEM_UIM_MODE_GET
        record(1, 7, 0, 255, 0, 0), // 197 SYSTEM_UIM_SELECTED_MODE_STATE
        record(1, 14, 0, 16383, 0, 0), // 198 SYSTEM_UIM_EVENT
        record(1, 32, 0, 4294967295u, 0, 0), // 199 SYSTEM_UIM_EVENT_PARAM1
        record(1, 32, 0, 4294967295u, 0, 0), // 200 SYSTEM_UIM_EVENT_PARAM2
        record(1, 2, 0, 3, 0, 0), // 201 SYSTEM_UIM_CURRENT_ZONE
        record(1, 1, 0, 1, 0, 0), // 202 SYSTEM_UIM_RENEW_ARPEGGIO
        record(4, 7, 0, 1, 0, 0), // 203 SYSTEM_UIM_TONE_EDIT_FLAG
        record(4, 7, 0, 1, 0, 0), // 204 SYSTEM_UIM_ARPEGGIO_EDIT_FLAG
        record(1, 1, 0, 1, 0, 0), // 205 SYSTEM_UIM_PATCH_EDIT_FLAG
        record(1, 7, 0, 127, 0, 0), // 206 SYSTEM_EDITOR_COMMAND
        record(10, 32, 0, 4294967295u, 0, 0), // 207 SYSTEM_EDITOR_DATA
};

// The first 16 ids are unkeyed, yet they count towards the length of 32. Id 5 therefore passes a
// bounds check and yields width 0, while id 32 is out of range. Ids 16 to 25 alternate between a
// 2-bit row with limits 0 to 3 and default 0 and a 7-bit row with limits 0 to 127 and default 127,
// so even and odd ids there are coded with different widths. Ids 30 and 31 also default to their
// maximum, 15 in 4 bits and 127 in 7 bits. No row here has block levels, and each keyed row holds
// one element.
constexpr ParameterAttrib PsSetupParameterAttribTable[32] = {
        unkeyed, // 0
        unkeyed, // 1
        unkeyed, // 2
        unkeyed, // 3
        unkeyed, // 4
        unkeyed, // 5
        unkeyed, // 6
        unkeyed, // 7
        unkeyed, // 8
        unkeyed, // 9
        unkeyed, // 10
        unkeyed, // 11
        unkeyed, // 12
        unkeyed, // 13
        unkeyed, // 14
        unkeyed, // 15
        record(1, 2, 0, 3, 0, 0), // 16 SETUP_MIXER_MASTER_ATTENUATE
        record(1, 7, 0, 127, 127, 0), // 17 SETUP_MIXER_MASTER_SEND
        record(1, 2, 0, 3, 0, 0), // 18 SETUP_MIXER_CHORUS_ATTENUATE
        record(1, 7, 0, 127, 127, 0), // 19 SETUP_MIXER_CHORUS_SEND
        record(1, 2, 0, 3, 0, 0), // 20 SETUP_MIXER_REVERB_ATTENUATE
        record(1, 7, 0, 127, 127, 0), // 21 SETUP_MIXER_REVERB_SEND
        record(1, 2, 0, 3, 0, 0), // 22 SETUP_MIXER_DELAY_ATTENUATE
        record(1, 7, 0, 127, 127, 0), // 23 SETUP_MIXER_DELAY_SEND
        record(1, 2, 0, 3, 0, 0), // 24 SETUP_MIXER_INSERTION_ATTENUATE
        record(1, 7, 0, 127, 127, 0), // 25 SETUP_MIXER_INSERTION_SEND
        record(1, 7, 0, 127, 64, 0), // 26 SETUP_MIXER_INSERTION_RETURN
        record(1, 2, 0, 3, 0, 0), // 27 SETUP_TG_KFF_FILTER_GAIN
        record(1, 2, 0, 3, 1, 0), // 28 SETUP_TG_TVF_GAIN
        record(1, 3, 0, 7, 4, 0), // 29 SETUP_TG_EG_RELEASE_THRESH
        record(1, 4, 0, 15, 15, 0), // 30 SETUP_MIDI_MIDI_GLOBAL_CH
        record(1, 7, 0, 127, 127, 0), // 31 SETUP_MIDI_MIDI_DEVICE_ID
};

// Ids 19 to 36 repeat the records of ids 1 to 18 field by field, so id n and id n + 18 belong
// together; a change to id 6, three blocks of 8-bit values, normally has a counterpart at id 24.
// Width and limits are separate facts: id 39 has 3 bits but accepts only 2 to 6, so 0, 1 and 7 can
// be coded and still lie outside its limits, and id 98 has the same limits in 4 bits. Ids 0, 77,
// 79 and 80 hold several elements; reading the 16 of id 80 at once takes a length field of 15.
constexpr ParameterAttrib PsToneParameterAttribTable[107] = {
        record(16, 7, 0, 127, 32, 0), // 0 TONE_TONE_NAME
        record(1, 4, 0, 15, 0, 0), // 1 TONE_TONE_KEYON_TIMBRE_TYPE
        record(1, 14, 0, 16383, 0, 0), // 2 TONE_TONE_KEYON_TIMBRE_NUM
        record(1, 7, 0, 127, 127, 64), // 3 TONE_TONE_KEYON_PRONOUNCE_KFF_TOUCH_SENS
        record(1, 7, 0, 127, 127, 64), // 4 TONE_TONE_KEYON_PRONOUNCE_TVF_TOUCH_SENS
        record(1, 7, 0, 127, 127, 64), // 5 TONE_TONE_KEYON_PRONOUNCE_TVA_TOUCH_SENS
        record(1, 8, 0, 255, 128, 128,
               blocks(3)), // 6 TONE_TONE_KEYON_SPLIT_PARAM_OFFSET_PITCH_ENV_LEVEL
        record(1, 10, 0, 1023, 512, 512,
               blocks(3)), // 7 TONE_TONE_KEYON_SPLIT_PARAM_OFFSET_PITCH_ENV_RATE
        record(1, 8, 0, 255, 128, 128), // 8 TONE_TONE_KEYON_SPLIT_PARAM_OFFSET_KFF_CUTOFF
        record(1, 8, 0, 255, 128, 128), // 9 TONE_TONE_KEYON_SPLIT_PARAM_OFFSET_KFF_GAIN
        record(1, 8, 0, 255, 128, 128,
               blocks(7)), // 10 TONE_TONE_KEYON_SPLIT_PARAM_OFFSET_KFF_ENV_LEVEL
        record(1, 10, 0, 1023, 512, 512,
               blocks(7)), // 11 TONE_TONE_KEYON_SPLIT_PARAM_OFFSET_KFF_ENV_RATE
        record(1, 8, 0, 255, 128, 128), // 12 TONE_TONE_KEYON_SPLIT_PARAM_OFFSET_TVF_CUTOFF
        record(1, 8, 0, 255, 128, 128), // 13 TONE_TONE_KEYON_SPLIT_PARAM_OFFSET_TVF_RESONANCE
        record(1, 7, 0, 127, 127, 0), // 14 TONE_TONE_KEYON_SPLIT_PARAM_OFFSET_TVF_ENVELOPE_DEPTH
        record(1, 8, 0, 255, 128, 128,
               blocks(7)), // 15 TONE_TONE_KEYON_SPLIT_PARAM_OFFSET_TVF_ENV_LEVEL
        record(1, 10, 0, 1023, 512, 512,
               blocks(7)), // 16 TONE_TONE_KEYON_SPLIT_PARAM_OFFSET_TVF_ENV_RATE
        record(1, 8, 0, 255, 128, 128,
               blocks(7)), // 17 TONE_TONE_KEYON_SPLIT_PARAM_OFFSET_TVA_ENV_LEVEL
        record(1, 10, 0, 1023, 512, 512,
               blocks(7)), // 18 TONE_TONE_KEYON_SPLIT_PARAM_OFFSET_TVA_ENV_RATE
        record(1, 4, 0, 15, 0, 0), // 19 TONE_TONE_KEYOFF_TIMBRE_TYPE
        record(1, 14, 0, 16383, 0, 0), // 20 TONE_TONE_KEYOFF_TIMBRE_NUM
        record(1, 7, 0, 127, 127, 64), // 21 TONE_TONE_KEYOFF_PRONOUNCE_KFF_TOUCH_SENS
        record(1, 7, 0, 127, 127, 64), // 22 TONE_TONE_KEYOFF_PRONOUNCE_TVF_TOUCH_SENS
        record(1, 7, 0, 127, 127, 64), // 23 TONE_TONE_KEYOFF_PRONOUNCE_TVA_TOUCH_SENS
        record(1, 8, 0, 255, 128, 128,
               blocks(3)), // 24 TONE_TONE_KEYOFF_SPLIT_PARAM_OFFSET_PITCH_ENV_LEVEL
        record(1, 10, 0, 1023, 512, 512,
               blocks(3)), // 25 TONE_TONE_KEYOFF_SPLIT_PARAM_OFFSET_PITCH_ENV_RATE
        record(1, 8, 0, 255, 128, 128), // 26 TONE_TONE_KEYOFF_SPLIT_PARAM_OFFSET_KFF_CUTOFF
        record(1, 8, 0, 255, 128, 128), // 27 TONE_TONE_KEYOFF_SPLIT_PARAM_OFFSET_KFF_GAIN
        record(1, 8, 0, 255, 128, 128,
               blocks(7)), // 28 TONE_TONE_KEYOFF_SPLIT_PARAM_OFFSET_KFF_ENV_LEVEL
        record(1, 10, 0, 1023, 512, 512,
               blocks(7)), // 29 TONE_TONE_KEYOFF_SPLIT_PARAM_OFFSET_KFF_ENV_RATE
        record(1, 8, 0, 255, 128, 128), // 30 TONE_TONE_KEYOFF_SPLIT_PARAM_OFFSET_TVF_CUTOFF
        record(1, 8, 0, 255, 128, 128), // 31 TONE_TONE_KEYOFF_SPLIT_PARAM_OFFSET_TVF_RESONANCE
        record(1, 7, 0, 127, 127, 0), // 32 TONE_TONE_KEYOFF_SPLIT_PARAM_OFFSET_TVF_ENVELOPE_DEPTH
        record(1, 8, 0, 255, 128, 128,
               blocks(7)), // 33 TONE_TONE_KEYOFF_SPLIT_PARAM_OFFSET_TVF_ENV_LEVEL
        record(1, 10, 0, 1023, 512, 512,
               blocks(7)), // 34 TONE_TONE_KEYOFF_SPLIT_PARAM_OFFSET_TVF_ENV_RATE
        record(1, 8, 0, 255, 128, 128,
               blocks(7)), // 35 TONE_TONE_KEYOFF_SPLIT_PARAM_OFFSET_TVA_ENV_LEVEL
        record(1, 10, 0, 1023, 512, 512,
               blocks(7)), // 36 TONE_TONE_KEYOFF_SPLIT_PARAM_OFFSET_TVA_ENV_RATE
        record(1, 1, 0, 1, 0, 0), // 37 TONE_TONE_TRIGGER_PRONOUNCE
        record(1, 2, 0, 2, 0, 0), // 38 TONE_TONE_KEYOFF_VELOCITY_SELECTOR
        record(1, 3, 2, 6, 4, 4), // 39 TONE_TONE_OCT_SHIFT
        record(1, 1, 0, 1, 0, 0), // 40 TONE_TONE_LINE_SELECT
        record(1, 7, 0, 127, 100, 0), // 41 TONE_TONE_LEVEL
        record(1, 7, 0, 127, 2, 0), // 42 TONE_TONE_TVA_KEYOFF_TOUCH_TBL
        record(1, 7, 0, 127, 127, 64), // 43 TONE_TONE_TVA_RATE_KEYOFF_DEPTH
        record(1, 7, 0, 127, 2, 0), // 44 TONE_TONE_TVF_KEYOFF_TOUCH_TBL
        record(1, 7, 0, 127, 127, 64), // 45 TONE_TONE_TVF_RATE_KEYOFF_DEPTH
        record(1, 7, 0, 127, 2, 0), // 46 TONE_TONE_KFF_KEYOFF_TOUCH_TBL
        record(1, 7, 0, 127, 127, 64), // 47 TONE_TONE_KFF_RATE_KEYOFF_DEPTH
        record(1, 1, 0, 1, 0, 0), // 48 TONE_TONE_SYS_FX_SEND_OVERRIDE
        record(1, 7, 0, 127, 0, 0), // 49 TONE_TONE_SYS_FX_SEND_CHO_SEND
        record(1, 7, 0, 127, 40, 0), // 50 TONE_TONE_SYS_FX_SEND_REV_SEND
        record(1, 7, 0, 127, 0, 0), // 51 TONE_TONE_SYS_FX_SEND_DEL_SEND
        record(1, 4, 0, 15, 15, 0), // 52 TONE_TONE_LFO_VIB_WAVE
        record(1, 7, 0, 127, 64, 64), // 53 TONE_TONE_LFO_VIB_RATE
        record(1, 7, 0, 127, 64, 64), // 54 TONE_TONE_LFO_VIB_AUTO_DELAY
        record(1, 7, 0, 127, 64, 64), // 55 TONE_TONE_LFO_VIB_AUTO_RISE
        record(1, 7, 0, 127, 64, 64), // 56 TONE_TONE_LFO_VIB_AUTO_DEPTH
        record(1, 7, 0, 127, 72, 64), // 57 TONE_TONE_LFO_VIB_MOD_DEPTH
        record(1, 7, 0, 127, 72, 64), // 58 TONE_TONE_LFO_VIB_AFTER_DEPTH
        record(1, 4, 0, 15, 15, 0), // 59 TONE_TONE_LFO_LFO_WAVE
        record(1, 7, 0, 127, 64, 64), // 60 TONE_TONE_LFO_LFO_RATE
        record(1, 7, 0, 127, 64, 64), // 61 TONE_TONE_LFO_LFO_FIL_AUTO_DELAY
        record(1, 7, 0, 127, 64, 64), // 62 TONE_TONE_LFO_LFO_FIL_AUTO_RISE
        record(1, 7, 0, 127, 64, 64), // 63 TONE_TONE_LFO_LFO_FIL_AUTO_DEPTH
        record(1, 7, 0, 127, 64, 64), // 64 TONE_TONE_LFO_LFO_FIL_MOD_DEPTH
        record(1, 7, 0, 127, 64, 64), // 65 TONE_TONE_LFO_LFO_FIL_AFTER_DEPTH
        record(1, 7, 0, 127, 64, 64), // 66 TONE_TONE_LFO_LFO_AMP_AUTO_DELAY
        record(1, 7, 0, 127, 64, 64), // 67 TONE_TONE_LFO_LFO_AMP_AUTO_RISE
        record(1, 7, 0, 127, 64, 64), // 68 TONE_TONE_LFO_LFO_AMP_AUTO_DEPTH
        record(1, 7, 0, 127, 64, 64), // 69 TONE_TONE_LFO_LFO_AMP_MOD_DEPTH
        record(1, 7, 0, 127, 64, 64), // 70 TONE_TONE_LFO_LFO_AMP_AFTER_DEPTH
        record(1, 7, 0, 127, 0, 0), // 71 TONE_TONE_EXTTBL_NUM
        record(1, 4, 0, 15, 0, 0), // 72 TONE_TONE_EXTTBL_TYPE
        record(1, 4, 0, 15, 0, 0), // 73 TONE_TONE_STRETCH_TUNING
        record(1, 1, 0, 1, 1, 0), // 74 TONE_TONE_CHANGED
        record(1, 1, 0, 1, 0, 0), // 75 TONE_TONE_DYNAMIC_PANNING
        record(1, 1, 0, 1, 1, 0), // 76 TONE_TONE_DSPPAN
        record(16, 7, 0, 127, 32, 0), // 77 TONE_TONE_DSP_NAME
        record(1, 14, 0, 16383, 0, 0), // 78 TONE_TONE_DSP_ALGORITHM
        record(32, 7, 0, 127, 64, 0), // 79 TONE_TONE_DSP_PARAMETER7
        record(16, 32, 0, 4294967295u, 0, 0), // 80 TONE_TONE_DSP_PARAMETER16
        record(1, 1, 0, 1, 0, 0), // 81 TONE_TONE_ACOUSTIC_SIM_HAMMER_RESPONSE_ENABLE
        record(1, 4, 0, 3, 1, 0), // 82 TONE_TONE_ACOUSTIC_SIM_HAMMER_RESPONSE_TABLE
        record(1, 1, 0, 1, 0, 0), // 83 TONE_TONE_ACOUSTIC_SIM_HAMMER_TOUCH_TABLE
        record(1, 1, 0, 1, 0, 0), // 84 TONE_TONE_ACOUSTIC_SIM_LID_SIMULATOR_ENABLE
        record(1, 4, 0, 9, 0, 0), // 85 TONE_TONE_ACOUSTIC_SIM_LID_SIMULATOR_TABLE
        record(1, 7, 0, 127, 100, 0), // 86 TONE_TONE_ACOUSTIC_SIM_LID_SIMULATOR_DEPTH
        record(1, 2, 0, 3, 0, 0), // 87 TONE_TONE_ACOUSTIC_SIM_RESONATOR_NUMBER
        record(1, 1, 0, 1, 0, 0), // 88 TONE_TONE_ACOUSTIC_SIM_DAMPER_RESO_ENABLE
        record(1, 1, 0, 1, 0, 0), // 89 TONE_TONE_ACOUSTIC_SIM_STRING_RESO_ENABLE
        record(1, 7, 0, 127, 100, 0), // 90 TONE_TONE_ACOUSTIC_SIM_DAMPER_RESO_DEPTH
        record(1, 7, 0, 127, 100, 0), // 91 TONE_TONE_ACOUSTIC_SIM_STRING_RESO_DEPTH
        record(1, 1, 0, 1, 1, 0), // 92 TONE_TONE_ACOUSTIC_SIM_DAMPER_RESO_NOISE_ENABLE
        record(1, 7, 0, 127, 0, 0), // 93 TONE_TONE_ADDITIONAL_PORTAMENTO_TIME
        record(1, 2, 0, 2, 0, 0), // 94 TONE_TONE_ADDITIONAL_PORTAMENTO_MODE
        record(1, 1, 0, 1, 0, 0), // 95 TONE_TONE_ADDITIONAL_LEGATO_ONOFF
        record(1, 1, 0, 1, 0, 0), // 96 TONE_TONE_ADDITIONAL_MONOMODE_ONOFF
        record(1, 4, 0, 15, 2, 0), // 97 TONE_TONE_ADDITIONAL_DATA_VERSION
        record(1, 4, 2, 6, 4, 4), // 98 TONE_TONE_ADDITIONAL_KEY_OCT_SHIFT
        record(1, 8, 0, 1, 0, 0), // 99 TONE_TONE_ADDITIONAL_CHROMATIC
        record(1, 7, 0, 127, 0, 0), // 100 TONE_TONE_ADDITIONAL_BANK_MSB
        record(1, 7, 0, 127, 0, 0), // 101 TONE_TONE_ADDITIONAL_BANK_LSB
        record(1, 7, 0, 127, 0, 0), // 102 TONE_TONE_ADDITIONAL_PROG_CHANGE
        record(1, 32, 0, 1, 0, 0), // 103 TONE_TONE_ADDITIONAL_RESERVED_1
        record(1, 32, 0, 1, 0, 0), // 104 TONE_TONE_ADDITIONAL_RESERVED_2
        record(1, 32, 0, 1, 0, 0), // 105 TONE_TONE_ADDITIONAL_PITCH_BEND_MODE
        record(1, 32, 0, 16777215, 0, 0), // 106 TONE_TONE_ADDITIONAL_XG_BANKPROG
};

// Three shapes follow one another. Ids 0 to 6 have one block level of 2, ids 7 to 10 have three
// levels of 2, 128 and 4, and ids 11 to 29 have none. Each of ids 7 to 10 thus exists 2 * 128 * 4
// = 1024 times, told apart by block numbers, with one element in each block. The step from id 6 to
// id 7 changes the number of levels from one to three, so block numbers built for one do not suit
// the other. In the last group, ids 15, 22 and 27 are 8 bits wide with default 128, among rows of
// 4 and 7 bits.
constexpr ParameterAttrib PsPianoParameterAttribTable[30] = {
        record(1, 1, 0, 1, 0, 0, blocks(2)), // 0 PIANO_PIANO_LAYER_ENABLE
        record(1, 7, 0, 15, 0, 0, blocks(2)), // 1 PIANO_PIANO_LAYER_TUNE_TBL
        record(1, 7, 0, 127, 64, 64, blocks(2)), // 2 PIANO_PIANO_LAYER_PITCH_KEYCENT_PITCH_KEY
        record(1, 16, 0, 65535, 0, 0, blocks(2)), // 3 PIANO_PIANO_LAYER_PITCH_KEYCENT_PITCH_CENT
        record(1, 8, 0, 255, 128, 0, blocks(2)), // 4 PIANO_PIANO_LAYER_VOLUME
        record(1, 7, 0, 127, 64, 0, blocks(2)), // 5 PIANO_PIANO_LAYER_PAN
        record(1, 7, 0, 127, 2, 0, blocks(2)), // 6 PIANO_PIANO_LAYER_PAN_KEYSCALING_TBL
        record(1, 7, 0, 127, 127, 0,
               blocks(2, 128, 4)), // 7 PIANO_PIANO_LAYER_KEY_SPLITS_PIANO_SPLITS_RANGE_TOP
        record(1, 1, 0, 1, 0, 0,
               blocks(2, 128, 4)), // 8 PIANO_PIANO_LAYER_KEY_SPLITS_PIANO_SPLITS_DAMPER_DISABLE
        record(1, 14, 0, 16383, 0, 0,
               blocks(2, 128, 4)), // 9 PIANO_PIANO_LAYER_KEY_SPLITS_PIANO_SPLITS_NUMBER
        record(1, 8, 0, 255, 128, 0,
               blocks(2, 128, 4)), // 10 PIANO_PIANO_LAYER_KEY_SPLITS_PIANO_SPLITS_LEVEL
        record(1, 4, 0, 15, 0, 0), // 11 PIANO_LFO_VIB_WAVE
        record(1, 7, 0, 127, 64, 0), // 12 PIANO_LFO_VIB_RATE
        record(1, 7, 0, 127, 0, 0), // 13 PIANO_LFO_VIB_AUTO_DELAY
        record(1, 7, 0, 127, 0, 0), // 14 PIANO_LFO_VIB_AUTO_RISE
        record(1, 8, 0, 255, 128, 128), // 15 PIANO_LFO_VIB_AUTO_DEPTH
        record(1, 7, 0, 127, 72, 0), // 16 PIANO_LFO_VIB_MOD_DEPTH
        record(1, 7, 0, 127, 72, 64), // 17 PIANO_LFO_VIB_AFTER_DEPTH
        record(1, 4, 0, 15, 0, 0), // 18 PIANO_LFO_LFO_WAVE
        record(1, 7, 0, 127, 64, 0), // 19 PIANO_LFO_LFO_RATE
        record(1, 7, 0, 127, 0, 0), // 20 PIANO_LFO_LFO_FIL_AUTO_DELAY
        record(1, 7, 0, 127, 0, 0), // 21 PIANO_LFO_LFO_FIL_AUTO_RISE
        record(1, 8, 0, 255, 128, 128), // 22 PIANO_LFO_LFO_FIL_AUTO_DEPTH
        record(1, 7, 0, 127, 64, 0), // 23 PIANO_LFO_LFO_FIL_MOD_DEPTH
        record(1, 7, 0, 127, 64, 64), // 24 PIANO_LFO_LFO_FIL_AFTER_DEPTH
        record(1, 7, 0, 127, 0, 0), // 25 PIANO_LFO_LFO_AMP_AUTO_DELAY
        record(1, 7, 0, 127, 0, 0), // 26 PIANO_LFO_LFO_AMP_AUTO_RISE
        record(1, 8, 0, 255, 128, 128), // 27 PIANO_LFO_LFO_AMP_AUTO_DEPTH
        record(1, 7, 0, 127, 64, 0), // 28 PIANO_LFO_LFO_AMP_MOD_DEPTH
        record(1, 7, 0, 127, 64, 64), // 29 PIANO_LFO_LFO_AMP_AFTER_DEPTH
};

// Only ids 4 to 8 have blocks, one level of 8, so each of them exists eight times; the rows before
// and after stand alone. The range rows default to the full span, 0 at ids 5 and 7 and 127 at ids
// 6 and 8. Ids 9 to 27 are the same 19 records as ids 11 to 29 of PsPianoParameterAttribTable, two
// ids lower, and the same run appears again in several tables below at other offsets. The tables
// share no data, so a change to that run has to be repeated in each table that needs it.
constexpr ParameterAttrib PsMelodyParameterAttribTable[28] = {
        record(1, 8, 0, 255, 128, 0), // 0 MELODY_VOLUME
        record(1, 1, 0, 1, 0, 0), // 1 MELODY_DCO_NUMBER
        record(1, 1, 0, 1, 0, 0), // 2 MELODY_REDAMPER_ENABLE
        record(1, 7, 0, 127, 2, 0), // 3 MELODY_PAN_KEYSCALING_TBL
        record(1, 14, 0, 16383, 0, 0, blocks(8)), // 4 MELODY_MELODY_SPLITS_NUMBER
        record(1, 7, 0, 127, 0, 0, blocks(8)), // 5 MELODY_MELODY_SPLITS_VELOCITY_RANGE_LOW
        record(1, 7, 0, 127, 127, 0, blocks(8)), // 6 MELODY_MELODY_SPLITS_VELOCITY_RANGE_HIGH
        record(1, 7, 0, 127, 0, 0, blocks(8)), // 7 MELODY_MELODY_SPLITS_KEY_RANGE_LOW
        record(1, 7, 0, 127, 127, 0, blocks(8)), // 8 MELODY_MELODY_SPLITS_KEY_RANGE_HIGH
        record(1, 4, 0, 15, 0, 0), // 9 MELODY_LFO_VIB_WAVE
        record(1, 7, 0, 127, 64, 0), // 10 MELODY_LFO_VIB_RATE
        record(1, 7, 0, 127, 0, 0), // 11 MELODY_LFO_VIB_AUTO_DELAY
        record(1, 7, 0, 127, 0, 0), // 12 MELODY_LFO_VIB_AUTO_RISE
        record(1, 8, 0, 255, 128, 128), // 13 MELODY_LFO_VIB_AUTO_DEPTH
        record(1, 7, 0, 127, 72, 0), // 14 MELODY_LFO_VIB_MOD_DEPTH
        record(1, 7, 0, 127, 72, 64), // 15 MELODY_LFO_VIB_AFTER_DEPTH
        record(1, 4, 0, 15, 0, 0), // 16 MELODY_LFO_LFO_WAVE
        record(1, 7, 0, 127, 64, 0), // 17 MELODY_LFO_LFO_RATE
        record(1, 7, 0, 127, 0, 0), // 18 MELODY_LFO_LFO_FIL_AUTO_DELAY
        record(1, 7, 0, 127, 0, 0), // 19 MELODY_LFO_LFO_FIL_AUTO_RISE
        record(1, 8, 0, 255, 128, 128), // 20 MELODY_LFO_LFO_FIL_AUTO_DEPTH
        record(1, 7, 0, 127, 64, 0), // 21 MELODY_LFO_LFO_FIL_MOD_DEPTH
        record(1, 7, 0, 127, 64, 64), // 22 MELODY_LFO_LFO_FIL_AFTER_DEPTH
        record(1, 7, 0, 127, 0, 0), // 23 MELODY_LFO_LFO_AMP_AUTO_DELAY
        record(1, 7, 0, 127, 0, 0), // 24 MELODY_LFO_LFO_AMP_AUTO_RISE
        record(1, 8, 0, 255, 128, 128), // 25 MELODY_LFO_LFO_AMP_AUTO_DEPTH
        record(1, 7, 0, 127, 64, 0), // 26 MELODY_LFO_LFO_AMP_MOD_DEPTH
        record(1, 7, 0, 127, 64, 64), // 27 MELODY_LFO_LFO_AMP_AFTER_DEPTH
};

// Block shapes alternate here, so the shape has to be read row by row. Ids 0 to 15 and 18 to 28
// have one level of 128, ids 16 and 17 have levels of 128 and 3, which makes 384 blocks, and ids
// 29 to 34 have levels of 128 and 16, which makes 2048. From id 35 on there are no blocks. Id 28
// has the limits 0 to 1 in 8 bits and id 35 the same limits in 32 bits: the stored width decides
// how a value is coded, even where one bit could hold the range. Ids 36 to 54 are the 19-record
// run that ends the piano table.
constexpr ParameterAttrib PsDrumParameterAttribTable[55] = {
        record(1, 7, 0, 127, 0, 0, blocks(128)), // 0 DRUM_DRUM_INSTRUMENTS_ASSIGN_GROUP
        record(1, 2, 0, 2, 0, 0, blocks(128)), // 1 DRUM_DRUM_INSTRUMENTS_LINE_SELECT
        record(1, 1, 0, 1, 0, 0, blocks(128)), // 2 DRUM_DRUM_INSTRUMENTS_RX_NOTEOFF
        record(1, 2, 0, 3, 0, 0, blocks(128)), // 3 DRUM_DRUM_INSTRUMENTS_DCO_NUMBER
        record(1, 1, 0, 1, 0, 0, blocks(128)), // 4 DRUM_DRUM_INSTRUMENTS_MUTE
        record(1, 16, 0, 65535, 0, 0, blocks(128)), // 5 DRUM_DRUM_INSTRUMENTS_PITCH_PITCH_KEY_CENT
        record(1, 8, 0, 255, 128, 128, blocks(128)), // 6 DRUM_DRUM_INSTRUMENTS_TVF_CUTOFF
        record(1, 8, 0, 255, 128, 128, blocks(128)), // 7 DRUM_DRUM_INSTRUMENTS_TVF_RESONANCE
        record(1, 7, 0, 127, 127, 0, blocks(128)), // 8 DRUM_DRUM_INSTRUMENTS_TVF_ENVELOPE_DEPTH
        record(1, 7, 0, 127, 127, 0, blocks(128)), // 9 DRUM_DRUM_INSTRUMENTS_VOLUME
        record(1, 7, 0, 127, 64, 64, blocks(128)), // 10 DRUM_DRUM_INSTRUMENTS_PAN
        record(1, 7, 0, 127, 0, 0, blocks(128)), // 11 DRUM_DRUM_INSTRUMENTS_CHORUS_SEND
        record(1, 7, 0, 127, 40, 0, blocks(128)), // 12 DRUM_DRUM_INSTRUMENTS_REVERB_SEND
        record(1, 7, 0, 127, 0, 0, blocks(128)), // 13 DRUM_DRUM_INSTRUMENTS_DELAY_SEND
        record(1, 1, 0, 1, 1, 0, blocks(128)), // 14 DRUM_DRUM_INSTRUMENTS_DSP
        record(1, 14, 0, 16383, 0, 0, blocks(128)), // 15 DRUM_DRUM_INSTRUMENTS_SPLITS_UI_NUMBER
        record(1, 8, 0, 255, 128, 128,
               blocks(128, 3)), // 16 DRUM_DRUM_INSTRUMENTS_PITCH_ENVELOPE_LEVEL
        record(1, 10, 0, 1023, 512, 512,
               blocks(128, 3)), // 17 DRUM_DRUM_INSTRUMENTS_PITCH_ENVELOPE_RATE
        record(1, 8, 0, 255, 128, 128,
               blocks(128)), // 18 DRUM_DRUM_INSTRUMENTS_TVF_ENVELOPE_INIT_LEVEL
        record(1, 8, 0, 255, 128, 128,
               blocks(128)), // 19 DRUM_DRUM_INSTRUMENTS_TVF_ENVELOPE_ATTACK_TIME
        record(1, 8, 0, 255, 128, 128,
               blocks(128)), // 20 DRUM_DRUM_INSTRUMENTS_TVF_ENVELOPE_ATTACK_LEVEL
        record(1, 8, 0, 255, 128, 128,
               blocks(128)), // 21 DRUM_DRUM_INSTRUMENTS_TVF_ENVELOPE_DECAY_TIME
        record(1, 8, 0, 255, 128, 128,
               blocks(128)), // 22 DRUM_DRUM_INSTRUMENTS_TVF_ENVELOPE_DECAY_LEVEL
        record(1, 8, 0, 255, 128, 128,
               blocks(128)), // 23 DRUM_DRUM_INSTRUMENTS_TVA_ENVELOPE_INIT_LEVEL
        record(1, 8, 0, 255, 128, 128,
               blocks(128)), // 24 DRUM_DRUM_INSTRUMENTS_TVA_ENVELOPE_ATTACK_TIME
        record(1, 8, 0, 255, 128, 128,
               blocks(128)), // 25 DRUM_DRUM_INSTRUMENTS_TVA_ENVELOPE_ATTACK_LEVEL
        record(1, 8, 0, 255, 128, 128,
               blocks(128)), // 26 DRUM_DRUM_INSTRUMENTS_TVA_ENVELOPE_DECAY_TIME
        record(1, 8, 0, 255, 128, 128,
               blocks(128)), // 27 DRUM_DRUM_INSTRUMENTS_TVA_ENVELOPE_DECAY_LEVEL
        record(1, 8, 0, 1, 0, 0, blocks(128)), // 28 DRUM_DRUM_INSTRUMENTS_ADDITIONAL_RESERVED_0
        record(1, 14, 0, 16383, 0, 0, blocks(128, 16)), // 29 DRUM_DRUM_INSTRUMENTS_SPLITS_NUMBER
        record(1, 7, 0, 127, 0, 0,
               blocks(128, 16)), // 30 DRUM_DRUM_INSTRUMENTS_SPLITS_VELOCITY_RANGE_LOW
        record(1, 7, 0, 127, 127, 0,
               blocks(128, 16)), // 31 DRUM_DRUM_INSTRUMENTS_SPLITS_VELOCITY_RANGE_HIGH
        record(1, 8, 0, 255, 128, 0, blocks(128, 16)), // 32 DRUM_DRUM_INSTRUMENTS_SPLITS_VOLUME
        record(1, 7, 0, 127, 64, 64, blocks(128, 16)), // 33 DRUM_DRUM_INSTRUMENTS_SPLITS_PAN
        record(1, 2, 0, 3, 3, 0, blocks(128, 16)), // 34 DRUM_DRUM_INSTRUMENTS_SPLITS_LFO_SELECT
        record(1, 32, 0, 1, 0, 0), // 35 DRUM_DRUM_ADDITIONAL_RESERVED_0
        record(1, 4, 0, 15, 0, 0), // 36 DRUM_DRUM_LFO_VIB_WAVE
        record(1, 7, 0, 127, 64, 0), // 37 DRUM_DRUM_LFO_VIB_RATE
        record(1, 7, 0, 127, 0, 0), // 38 DRUM_DRUM_LFO_VIB_AUTO_DELAY
        record(1, 7, 0, 127, 0, 0), // 39 DRUM_DRUM_LFO_VIB_AUTO_RISE
        record(1, 8, 0, 255, 128, 128), // 40 DRUM_DRUM_LFO_VIB_AUTO_DEPTH
        record(1, 7, 0, 127, 72, 0), // 41 DRUM_DRUM_LFO_VIB_MOD_DEPTH
        record(1, 7, 0, 127, 72, 64), // 42 DRUM_DRUM_LFO_VIB_AFTER_DEPTH
        record(1, 4, 0, 15, 0, 0), // 43 DRUM_DRUM_LFO_LFO_WAVE
        record(1, 7, 0, 127, 64, 0), // 44 DRUM_DRUM_LFO_LFO_RATE
        record(1, 7, 0, 127, 0, 0), // 45 DRUM_DRUM_LFO_LFO_FIL_AUTO_DELAY
        record(1, 7, 0, 127, 0, 0), // 46 DRUM_DRUM_LFO_LFO_FIL_AUTO_RISE
        record(1, 8, 0, 255, 128, 128), // 47 DRUM_DRUM_LFO_LFO_FIL_AUTO_DEPTH
        record(1, 7, 0, 127, 64, 0), // 48 DRUM_DRUM_LFO_LFO_FIL_MOD_DEPTH
        record(1, 7, 0, 127, 64, 64), // 49 DRUM_DRUM_LFO_LFO_FIL_AFTER_DEPTH
        record(1, 7, 0, 127, 0, 0), // 50 DRUM_DRUM_LFO_LFO_AMP_AUTO_DELAY
        record(1, 7, 0, 127, 0, 0), // 51 DRUM_DRUM_LFO_LFO_AMP_AUTO_RISE
        record(1, 8, 0, 255, 128, 128), // 52 DRUM_DRUM_LFO_LFO_AMP_AUTO_DEPTH
        record(1, 7, 0, 127, 64, 0), // 53 DRUM_DRUM_LFO_LFO_AMP_MOD_DEPTH
        record(1, 7, 0, 127, 64, 64), // 54 DRUM_DRUM_LFO_LFO_AMP_AFTER_DEPTH
};

// Ids 0 to 3 have no blocks, ids 4 to 8 have one level of 2, and ids 9 to 14 have levels of 2, 128
// and 8, which makes 2048 blocks for each of those six ids. The innermost level is 8 here and 4 in
// PsPianoParameterAttribTable, so block numbers valid for one table can be out of range in the
// other. Ids 0 and 1 are 7 bits wide but stop at 15. Ids 11 to 14 mix widths of 14, 8, 8 and 7
// bits at the same block shape, so one width cannot serve the group. Ids 15 to 33 are the shared
// 19-record run.
constexpr ParameterAttrib PsWYPianoParameterAttribTable[34] = {
        record(1, 7, 0, 15, 0, 0), // 0 WYPIANO_TUNE_TBL1
        record(1, 7, 0, 15, 0, 0), // 1 WYPIANO_TUNE_TBL2
        record(1, 7, 0, 127, 64, 64), // 2 WYPIANO_PITCH_KEYCENT_PITCH_KEY
        record(1, 16, 0, 65535, 0, 0), // 3 WYPIANO_PITCH_KEYCENT_PITCH_CENT
        record(1, 1, 0, 1, 0, 0, blocks(2)), // 4 WYPIANO_PIANO_CHANNEL_ENABLE
        record(1, 1, 0, 1, 0, 0, blocks(2)), // 5 WYPIANO_PIANO_CHANNEL_DAMPER_DISABLE
        record(1, 8, 0, 255, 128, 0, blocks(2)), // 6 WYPIANO_PIANO_CHANNEL_VOLUME
        record(1, 7, 0, 127, 64, 0, blocks(2)), // 7 WYPIANO_PIANO_CHANNEL_PAN
        record(1, 7, 0, 127, 2, 0, blocks(2)), // 8 WYPIANO_PIANO_CHANNEL_PAN_KEYSCALING_TBL
        record(1, 7, 0, 127, 127, 0,
               blocks(2, 128,
                      8)), // 9 WYPIANO_PIANO_CHANNEL_KEY_SPLITS_PIANO_SPLITS_VELOCITY_RANGE_LOW
        record(1, 7, 0, 127, 127, 0,
               blocks(2, 128,
                      8)), // 10 WYPIANO_PIANO_CHANNEL_KEY_SPLITS_PIANO_SPLITS_VELOCITY_RANGE_HIGH
        record(1, 14, 0, 16383, 0, 0,
               blocks(2, 128, 8)), // 11 WYPIANO_PIANO_CHANNEL_KEY_SPLITS_PIANO_SPLITS_NUMBER
        record(1, 8, 0, 255, 128, 0,
               blocks(2, 128, 8)), // 12 WYPIANO_PIANO_CHANNEL_KEY_SPLITS_PIANO_SPLITS_MAX_LEVEL
        record(1, 8, 0, 255, 128, 0,
               blocks(2, 128, 8)), // 13 WYPIANO_PIANO_CHANNEL_KEY_SPLITS_PIANO_SPLITS_LEVEL_DEPTH
        record(1, 7, 0, 127, 8, 0,
               blocks(2, 128,
                      8)), // 14 WYPIANO_PIANO_CHANNEL_KEY_SPLITS_PIANO_SPLITS_LEVEL_CURVE_TBL
        record(1, 4, 0, 15, 0, 0), // 15 WYPIANO_LFO_VIB_WAVE
        record(1, 7, 0, 127, 64, 0), // 16 WYPIANO_LFO_VIB_RATE
        record(1, 7, 0, 127, 0, 0), // 17 WYPIANO_LFO_VIB_AUTO_DELAY
        record(1, 7, 0, 127, 0, 0), // 18 WYPIANO_LFO_VIB_AUTO_RISE
        record(1, 8, 0, 255, 128, 128), // 19 WYPIANO_LFO_VIB_AUTO_DEPTH
        record(1, 7, 0, 127, 72, 0), // 20 WYPIANO_LFO_VIB_MOD_DEPTH
        record(1, 7, 0, 127, 72, 64), // 21 WYPIANO_LFO_VIB_AFTER_DEPTH
        record(1, 4, 0, 15, 0, 0), // 22 WYPIANO_LFO_LFO_WAVE
        record(1, 7, 0, 127, 64, 0), // 23 WYPIANO_LFO_LFO_RATE
        record(1, 7, 0, 127, 0, 0), // 24 WYPIANO_LFO_LFO_FIL_AUTO_DELAY
        record(1, 7, 0, 127, 0, 0), // 25 WYPIANO_LFO_LFO_FIL_AUTO_RISE
        record(1, 8, 0, 255, 128, 128), // 26 WYPIANO_LFO_LFO_FIL_AUTO_DEPTH
        record(1, 7, 0, 127, 64, 0), // 27 WYPIANO_LFO_LFO_FIL_MOD_DEPTH
        record(1, 7, 0, 127, 64, 64), // 28 WYPIANO_LFO_LFO_FIL_AFTER_DEPTH
        record(1, 7, 0, 127, 0, 0), // 29 WYPIANO_LFO_LFO_AMP_AUTO_DELAY
        record(1, 7, 0, 127, 0, 0), // 30 WYPIANO_LFO_LFO_AMP_AUTO_RISE
        record(1, 8, 0, 255, 128, 128), // 31 WYPIANO_LFO_LFO_AMP_AUTO_DEPTH
        record(1, 7, 0, 127, 64, 0), // 32 WYPIANO_LFO_LFO_AMP_MOD_DEPTH
        record(1, 7, 0, 127, 64, 64), // 33 WYPIANO_LFO_LFO_AMP_AFTER_DEPTH
};

// Ids 0 to 3 equal the first four records of PsMelodyParameterAttribTable, but from id 4 on the
// two tables part, and an id must not be carried over from one to the other: id 5 has one level of
// 8 there and levels of 8 and 4 here. Ids 4 to 11 have those two levels, 32 blocks each, and ids
// 12 and 13 come after them with only the outer level of 8. A higher id thus does not mean deeper
// nesting. The 19-record run fills ids 14 to 32, again without blocks.
constexpr ParameterAttrib PsWYMelodyParameterAttribTable[33] = {
        record(1, 8, 0, 255, 128, 0), // 0 WYMELODY_VOLUME
        record(1, 1, 0, 1, 0, 0), // 1 WYMELODY_DCO_NUMBER
        record(1, 1, 0, 1, 0, 0), // 2 WYMELODY_REDAMPER_ENABLE
        record(1, 7, 0, 127, 2, 0), // 3 WYMELODY_PAN_KEYSCALING_TBL
        record(1, 14, 0, 16383, 0, 0, blocks(8, 4)), // 4 WYMELODY_MELODY_SPLITS_VELO_SPLITS_NUMBER
        record(1, 7, 0, 127, 0, 0,
               blocks(8, 4)), // 5 WYMELODY_MELODY_SPLITS_VELO_SPLITS_VELOCITY_RANGE_LOW
        record(1, 7, 0, 127, 127, 0,
               blocks(8, 4)), // 6 WYMELODY_MELODY_SPLITS_VELO_SPLITS_VELOCITY_RANGE_HIGH
        record(1, 8, 0, 255, 128, 0,
               blocks(8, 4)), // 7 WYMELODY_MELODY_SPLITS_VELO_SPLITS_MAX_LEVEL
        record(1, 8, 0, 255, 128, 0,
               blocks(8, 4)), // 8 WYMELODY_MELODY_SPLITS_VELO_SPLITS_VELO_LEVEL_DEPTH
        record(1, 7, 0, 127, 8, 0,
               blocks(8, 4)), // 9 WYMELODY_MELODY_SPLITS_VELO_SPLITS_VELO_LEVEL_CURVE_TBL
        record(1, 8, 0, 255, 128, 0,
               blocks(8, 4)), // 10 WYMELODY_MELODY_SPLITS_VELO_SPLITS_CONT_LEVEL_DEPTH
        record(1, 7, 0, 127, 8, 0,
               blocks(8, 4)), // 11 WYMELODY_MELODY_SPLITS_VELO_SPLITS_CONT_LEVEL_CURVE_TBL
        record(1, 7, 0, 127, 0, 0, blocks(8)), // 12 WYMELODY_MELODY_SPLITS_KEY_RANGE_LOW
        record(1, 7, 0, 127, 127, 0, blocks(8)), // 13 WYMELODY_MELODY_SPLITS_KEY_RANGE_HIGH
        record(1, 4, 0, 15, 0, 0), // 14 WYMELODY_LFO_VIB_WAVE
        record(1, 7, 0, 127, 64, 0), // 15 WYMELODY_LFO_VIB_RATE
        record(1, 7, 0, 127, 0, 0), // 16 WYMELODY_LFO_VIB_AUTO_DELAY
        record(1, 7, 0, 127, 0, 0), // 17 WYMELODY_LFO_VIB_AUTO_RISE
        record(1, 8, 0, 255, 128, 128), // 18 WYMELODY_LFO_VIB_AUTO_DEPTH
        record(1, 7, 0, 127, 72, 0), // 19 WYMELODY_LFO_VIB_MOD_DEPTH
        record(1, 7, 0, 127, 72, 64), // 20 WYMELODY_LFO_VIB_AFTER_DEPTH
        record(1, 4, 0, 15, 0, 0), // 21 WYMELODY_LFO_LFO_WAVE
        record(1, 7, 0, 127, 64, 0), // 22 WYMELODY_LFO_LFO_RATE
        record(1, 7, 0, 127, 0, 0), // 23 WYMELODY_LFO_LFO_FIL_AUTO_DELAY
        record(1, 7, 0, 127, 0, 0), // 24 WYMELODY_LFO_LFO_FIL_AUTO_RISE
        record(1, 8, 0, 255, 128, 128), // 25 WYMELODY_LFO_LFO_FIL_AUTO_DEPTH
        record(1, 7, 0, 127, 64, 0), // 26 WYMELODY_LFO_LFO_FIL_MOD_DEPTH
        record(1, 7, 0, 127, 64, 64), // 27 WYMELODY_LFO_LFO_FIL_AFTER_DEPTH
        record(1, 7, 0, 127, 0, 0), // 28 WYMELODY_LFO_LFO_AMP_AUTO_DELAY
        record(1, 7, 0, 127, 0, 0), // 29 WYMELODY_LFO_LFO_AMP_AUTO_RISE
        record(1, 8, 0, 255, 128, 128), // 30 WYMELODY_LFO_LFO_AMP_AUTO_DEPTH
        record(1, 7, 0, 127, 64, 0), // 31 WYMELODY_LFO_LFO_AMP_MOD_DEPTH
        record(1, 7, 0, 127, 64, 64), // 32 WYMELODY_LFO_LFO_AMP_AFTER_DEPTH
};

// Ids 0 to 44 have an outer level of 6, and six of them add an inner one: 4 for ids 20 and 21, 7
// for ids 30, 31, 37 and 38. That makes 24 and 42 blocks. Ids 45 to 68 have no blocks, and ids 49
// to 67 are the shared 19-record run. Id 47 shows the other way to hold several values: three
// elements in one record, reached by data index and not by block number. Default and display
// offset are separate fields and need not agree, as in id 18 with 192 and 128. Id 20 stops at 511
// although it has 15 bits.
constexpr ParameterAttrib PsLayerToneParameterAttribTable[69] = {
        record(1, 1, 0, 1, 1, 0, blocks(6)), // 0 LAYERTONE_LAYERTONE_OSC_ONOFF
        record(1, 16, 0, 65535, 0, 0, blocks(6)), // 1 LAYERTONE_LAYERTONE_OSC_SPLIT_NUMBER
        record(1, 16, 0, 65535, 0, 0, blocks(6)), // 2 LAYERTONE_LAYERTONE_OSC_SPLIT_UI_NUMBER
        record(1, 1, 0, 1, 0, 0, blocks(6)), // 3 LAYERTONE_LAYERTONE_OSC_PRONOUNCIATION_KEYOFF
        record(1, 7, 0, 127, 0, 0, blocks(6)), // 4 LAYERTONE_LAYERTONE_OSC_KEY_RANGE_LOW
        record(1, 7, 0, 127, 127, 0, blocks(6)), // 5 LAYERTONE_LAYERTONE_OSC_KEY_RANGE_HIGH
        record(1, 7, 0, 127, 0, 0, blocks(6)), // 6 LAYERTONE_LAYERTONE_OSC_VELOCITY_RANGE_LOW
        record(1, 7, 0, 127, 127, 0, blocks(6)), // 7 LAYERTONE_LAYERTONE_OSC_VELOCITY_RANGE_HIGH
        record(1, 1, 0, 1, 1, 0, blocks(6)), // 8 LAYERTONE_LAYERTONE_OSC_DSP
        record(1, 7, 0, 127, 127, 0, blocks(6)), // 9 LAYERTONE_LAYERTONE_OSC_REVERB_SEND
        record(1, 7, 0, 127, 127, 0, blocks(6)), // 10 LAYERTONE_LAYERTONE_OSC_CHORUS_SEND
        record(1, 7, 0, 127, 127, 0, blocks(6)), // 11 LAYERTONE_LAYERTONE_OSC_DELAY_SEND
        record(1, 8, 0, 255, 128, 0, blocks(6)), // 12 LAYERTONE_LAYERTONE_OSC_PITCH_LFO_LAYER_DEPTH
        record(1, 8, 0, 255, 128, 0,
               blocks(6)), // 13 LAYERTONE_LAYERTONE_OSC_FILTER_LFO_LAYER_DEPTH
        record(1, 8, 0, 255, 128, 0, blocks(6)), // 14 LAYERTONE_LAYERTONE_OSC_AMP_LFO_LAYER_DEPTH
        record(1, 7, 0, 127, 64, 64,
               blocks(6)), // 15 LAYERTONE_LAYERTONE_OSC_PITCH_PITCH_KEYCENT_PITCH_KEY
        record(1, 16, 0, 65535, 0, 0,
               blocks(6)), // 16 LAYERTONE_LAYERTONE_OSC_PITCH_PITCH_KEYCENT_PITCH_CENT
        record(1, 3, 2, 6, 4, 4, blocks(6)), // 17 LAYERTONE_LAYERTONE_OSC_PITCH_OCTAVE_SHIFT
        record(1, 8, 0, 255, 192, 128, blocks(6)), // 18 LAYERTONE_LAYERTONE_OSC_PITCH_KEY_FOLLOW
        record(1, 7, 0, 127, 60, 0, blocks(6)), // 19 LAYERTONE_LAYERTONE_OSC_PITCH_KEY_FOLLOW_BASE
        record(1, 15, 0, 511, 256, 256,
               blocks(6, 4)), // 20 LAYERTONE_LAYERTONE_OSC_PITCH_PITCH_ENVELOPE_LEVEL
        record(1, 7, 0, 127, 0, 0,
               blocks(6, 4)), // 21 LAYERTONE_LAYERTONE_OSC_PITCH_PITCH_ENVELOPE_TIME
        record(1, 5, 0, 24, 12, 12, blocks(6)), // 22 LAYERTONE_LAYERTONE_OSC_PITCH_SPLIT_SHIFT
        record(1, 3, 0, 4, 0, 0, blocks(6)), // 23 LAYERTONE_LAYERTONE_OSC_FILTER_TYPE
        record(1, 7, 0, 127, 127, 0, blocks(6)), // 24 LAYERTONE_LAYERTONE_OSC_FILTER_CUTOFF
        record(1, 7, 0, 127, 0, 0, blocks(6)), // 25 LAYERTONE_LAYERTONE_OSC_FILTER_RESONANCE
        record(1, 7, 0, 127, 127, 64,
               blocks(6)), // 26 LAYERTONE_LAYERTONE_OSC_FILTER_TOUCH_SENSITIVITY
        record(1, 8, 0, 255, 128, 128, blocks(6)), // 27 LAYERTONE_LAYERTONE_OSC_FILTER_KEY_FOLLOW
        record(1, 7, 0, 127, 60, 0, blocks(6)), // 28 LAYERTONE_LAYERTONE_OSC_FILTER_KEY_FOLLOW_BASE
        record(1, 7, 0, 127, 127, 0, blocks(6)), // 29 LAYERTONE_LAYERTONE_OSC_FILTER_ENVELOPE_DEPTH
        record(1, 7, 0, 127, 0, 0,
               blocks(6, 7)), // 30 LAYERTONE_LAYERTONE_OSC_FILTER_FILTER_ENVELOPE_LEVEL
        record(1, 7, 0, 127, 0, 0,
               blocks(6, 7)), // 31 LAYERTONE_LAYERTONE_OSC_FILTER_FILTER_ENVELOPE_TIME
        record(1, 7, 0, 127, 100, 0, blocks(6)), // 32 LAYERTONE_LAYERTONE_OSC_AMP_VOLUME
        record(1, 7, 0, 127, 64, 64, blocks(6)), // 33 LAYERTONE_LAYERTONE_OSC_AMP_PAN
        record(1, 7, 0, 127, 127, 64,
               blocks(6)), // 34 LAYERTONE_LAYERTONE_OSC_AMP_TOUCH_SENSITIVITY
        record(1, 8, 0, 255, 128, 128, blocks(6)), // 35 LAYERTONE_LAYERTONE_OSC_AMP_KEY_FOLLOW
        record(1, 7, 0, 127, 60, 0, blocks(6)), // 36 LAYERTONE_LAYERTONE_OSC_AMP_KEY_FOLLOW_BASE
        record(1, 7, 0, 127, 0, 0,
               blocks(6, 7)), // 37 LAYERTONE_LAYERTONE_OSC_AMP_AMP_ENVELOPE_LEVEL
        record(1, 7, 0, 127, 0, 0,
               blocks(6, 7)), // 38 LAYERTONE_LAYERTONE_OSC_AMP_AMP_ENVELOPE_TIME
        record(1, 8, 0, 255, 128, 128,
               blocks(6)), // 39 LAYERTONE_LAYERTONE_OSC_ADDITIONAL_FILTER_HIGH_KEY_FOLLOW
        record(1, 7, 0, 127, 60, 0,
               blocks(6)), // 40 LAYERTONE_LAYERTONE_OSC_ADDITIONAL_FILTER_HIGH_KEY_FOLLOW_BASE
        record(1, 8, 0, 255, 128, 128,
               blocks(6)), // 41 LAYERTONE_LAYERTONE_OSC_ADDITIONAL_AMP_HIGH_KEY_FOLLOW
        record(1, 7, 0, 127, 60, 0,
               blocks(6)), // 42 LAYERTONE_LAYERTONE_OSC_ADDITIONAL_AMP_HIGH_KEY_FOLLOW_BASE
        record(1, 7, 0, 127, 64, 64,
               blocks(6)), // 43 LAYERTONE_LAYERTONE_OSC_ADDITIONAL_FILTER_ENV_DECAY_TIME_KEY_FOLLOW
        record(1, 7, 0, 127, 64, 64,
               blocks(6)), // 44 LAYERTONE_LAYERTONE_OSC_ADDITIONAL_AMP_ENV_DECAY_TIME_KEY_FOLLOW
        record(1, 7, 0, 127, 100, 0), // 45 LAYERTONE_LAYERTONE_VOLUME
        record(1, 5, 0, 31, 0, 0), // 46 LAYERTONE_LAYERTONE_DETUNE_NUMBER
        record(3, 1, 0, 1, 0, 0), // 47 LAYERTONE_LAYERTONE_PITCH_LOCK
        record(1, 2, 0, 2, 0, 0), // 48 LAYERTONE_LAYERTONE_MODE
        record(1, 4, 0, 15, 0, 0), // 49 LAYERTONE_LAYERTONE_LFO_VIB_WAVE
        record(1, 7, 0, 127, 64, 0), // 50 LAYERTONE_LAYERTONE_LFO_VIB_RATE
        record(1, 7, 0, 127, 0, 0), // 51 LAYERTONE_LAYERTONE_LFO_VIB_AUTO_DELAY
        record(1, 7, 0, 127, 0, 0), // 52 LAYERTONE_LAYERTONE_LFO_VIB_AUTO_RISE
        record(1, 8, 0, 255, 128, 128), // 53 LAYERTONE_LAYERTONE_LFO_VIB_AUTO_DEPTH
        record(1, 7, 0, 127, 72, 0), // 54 LAYERTONE_LAYERTONE_LFO_VIB_MOD_DEPTH
        record(1, 7, 0, 127, 72, 64), // 55 LAYERTONE_LAYERTONE_LFO_VIB_AFTER_DEPTH
        record(1, 4, 0, 15, 0, 0), // 56 LAYERTONE_LAYERTONE_LFO_LFO_WAVE
        record(1, 7, 0, 127, 64, 0), // 57 LAYERTONE_LAYERTONE_LFO_LFO_RATE
        record(1, 7, 0, 127, 0, 0), // 58 LAYERTONE_LAYERTONE_LFO_LFO_FIL_AUTO_DELAY
        record(1, 7, 0, 127, 0, 0), // 59 LAYERTONE_LAYERTONE_LFO_LFO_FIL_AUTO_RISE
        record(1, 8, 0, 255, 128, 128), // 60 LAYERTONE_LAYERTONE_LFO_LFO_FIL_AUTO_DEPTH
        record(1, 7, 0, 127, 64, 0), // 61 LAYERTONE_LAYERTONE_LFO_LFO_FIL_MOD_DEPTH
        record(1, 7, 0, 127, 64, 64), // 62 LAYERTONE_LAYERTONE_LFO_LFO_FIL_AFTER_DEPTH
        record(1, 7, 0, 127, 0, 0), // 63 LAYERTONE_LAYERTONE_LFO_LFO_AMP_AUTO_DELAY
        record(1, 7, 0, 127, 0, 0), // 64 LAYERTONE_LAYERTONE_LFO_LFO_AMP_AUTO_RISE
        record(1, 8, 0, 255, 128, 128), // 65 LAYERTONE_LAYERTONE_LFO_LFO_AMP_AUTO_DEPTH
        record(1, 7, 0, 127, 64, 0), // 66 LAYERTONE_LAYERTONE_LFO_LFO_AMP_MOD_DEPTH
        record(1, 7, 0, 127, 64, 64), // 67 LAYERTONE_LAYERTONE_LFO_LFO_AMP_AFTER_DEPTH
        record(1, 32, 0, 1, 0, 0), // 68 LAYERTONE_LAYERTONE_ADDITIONAL_RESERVED_0
};

// Ids 2 to 13 share one level of 24 blocks, but their widths vary: 14 bits for id 2, 7 bits for
// ids 3 to 7, one bit for ids 8 to 12 and 2 bits for id 13. Code that walks one block across these
// ids must look the width up again at each step. Defaults are not uniform either: of the one-bit
// rows, ids 8 and 9 start at 0 and ids 10 to 12 at 1, and id 13 starts at 3, its maximum. Ids 0
// and 1 and the shared 19-record run at ids 14 to 32 have no blocks.
constexpr ParameterAttrib PsVersatileParameterAttribTable[33] = {
        record(1, 8, 0, 255, 128, 0), // 0 VERSATILE_VOLUME
        record(1, 1, 0, 1, 0, 0), // 1 VERSATILE_DCO_NUMBER
        record(1, 14, 0, 16383, 0, 0, blocks(24)), // 2 VERSATILE_VERSATILE_SPLITS_NUMBER
        record(1, 7, 0, 127, 0, 0, blocks(24)), // 3 VERSATILE_VERSATILE_SPLITS_VELOCITY_RANGE_LOW
        record(1, 7, 0, 127, 127, 0,
               blocks(24)), // 4 VERSATILE_VERSATILE_SPLITS_VELOCITY_RANGE_HIGH
        record(1, 7, 0, 127, 0, 0, blocks(24)), // 5 VERSATILE_VERSATILE_SPLITS_KEY_RANGE_LOW
        record(1, 7, 0, 127, 127, 0, blocks(24)), // 6 VERSATILE_VERSATILE_SPLITS_KEY_RANGE_HIGH
        record(1, 7, 0, 127, 2, 0, blocks(24)), // 7 VERSATILE_VERSATILE_SPLITS_PAN_KEYSCALING_TBL
        record(1, 1, 0, 1, 0, 0, blocks(24)), // 8 VERSATILE_VERSATILE_SPLITS_CHROMATIC
        record(1, 1, 0, 1, 0, 0, blocks(24)), // 9 VERSATILE_VERSATILE_SPLITS_REDAMPER_ENABLE
        record(1, 1, 0, 1, 1, 0, blocks(24)), // 10 VERSATILE_VERSATILE_SPLITS_MULTI_ASSIGN
        record(1, 1, 0, 1, 1, 0, blocks(24)), // 11 VERSATILE_VERSATILE_SPLITS_WHEEL_ENABLE
        record(1, 1, 0, 1, 1, 0, blocks(24)), // 12 VERSATILE_VERSATILE_SPLITS_BENDER_ENABLE
        record(1, 2, 0, 3, 3, 0, blocks(24)), // 13 VERSATILE_VERSATILE_SPLITS_LFO_SELECT
        record(1, 4, 0, 15, 0, 0), // 14 VERSATILE_LFO_VIB_WAVE
        record(1, 7, 0, 127, 64, 0), // 15 VERSATILE_LFO_VIB_RATE
        record(1, 7, 0, 127, 0, 0), // 16 VERSATILE_LFO_VIB_AUTO_DELAY
        record(1, 7, 0, 127, 0, 0), // 17 VERSATILE_LFO_VIB_AUTO_RISE
        record(1, 8, 0, 255, 128, 128), // 18 VERSATILE_LFO_VIB_AUTO_DEPTH
        record(1, 7, 0, 127, 72, 0), // 19 VERSATILE_LFO_VIB_MOD_DEPTH
        record(1, 7, 0, 127, 72, 64), // 20 VERSATILE_LFO_VIB_AFTER_DEPTH
        record(1, 4, 0, 15, 0, 0), // 21 VERSATILE_LFO_LFO_WAVE
        record(1, 7, 0, 127, 64, 0), // 22 VERSATILE_LFO_LFO_RATE
        record(1, 7, 0, 127, 0, 0), // 23 VERSATILE_LFO_LFO_FIL_AUTO_DELAY
        record(1, 7, 0, 127, 0, 0), // 24 VERSATILE_LFO_LFO_FIL_AUTO_RISE
        record(1, 8, 0, 255, 128, 128), // 25 VERSATILE_LFO_LFO_FIL_AUTO_DEPTH
        record(1, 7, 0, 127, 64, 0), // 26 VERSATILE_LFO_LFO_FIL_MOD_DEPTH
        record(1, 7, 0, 127, 64, 64), // 27 VERSATILE_LFO_LFO_FIL_AFTER_DEPTH
        record(1, 7, 0, 127, 0, 0), // 28 VERSATILE_LFO_LFO_AMP_AUTO_DELAY
        record(1, 7, 0, 127, 0, 0), // 29 VERSATILE_LFO_LFO_AMP_AUTO_RISE
        record(1, 8, 0, 255, 128, 128), // 30 VERSATILE_LFO_LFO_AMP_AUTO_DEPTH
        record(1, 7, 0, 127, 64, 0), // 31 VERSATILE_LFO_LFO_AMP_MOD_DEPTH
        record(1, 7, 0, 127, 64, 64), // 32 VERSATILE_LFO_LFO_AMP_AFTER_DEPTH
};

// Id 0 is nine blocks of one element, not one block of nine elements, so its values are told apart
// by block number while the data index stays 0. It is also the only row here with blocks. Its 4
// bits could carry up to 15, but the maximum is 8, so a value such as 9 can be coded and is still
// out of range. Ids 7 to 10 use the whole 4-bit range and start at 7. Id 11 has 2 bits for the
// limits 0 to 1, against 2 bits for 0 to 3 at id 1, so the width alone does not give the maximum.
constexpr ParameterAttrib PsDrawbarParameterAttribTable[12] = {
        record(1, 4, 0, 8, 0, 0, blocks(9)), // 0 DRAWBAR_BAR_POSITION
        record(1, 2, 0, 3, 0, 0), // 1 DRAWBAR_PERCUSSION
        record(1, 7, 0, 127, 0, 0), // 2 DRAWBAR_PERCUSSION_DECAY_TIME
        record(1, 7, 0, 127, 0, 0), // 3 DRAWBAR_PERCUSSION_LEVEL
        record(1, 1, 0, 1, 0, 0), // 4 DRAWBAR_KEYON_CLICK
        record(1, 1, 0, 1, 0, 0), // 5 DRAWBAR_KEYOFF_CLICK
        record(1, 3, 0, 7, 0, 0), // 6 DRAWBAR_TYPE
        record(1, 4, 0, 15, 7, 0), // 7 DRAWBAR_RUNNING_NOISE_LEVEL
        record(1, 4, 0, 15, 7, 0), // 8 DRAWBAR_ADDITIONAL_DRAWBAR_NOISE_LEVEL
        record(1, 4, 0, 15, 7, 0), // 9 DRAWBAR_ADDITIONAL_LEAKAGE_LEVEL
        record(1, 4, 0, 15, 7, 0), // 10 DRAWBAR_ADDITIONAL_CLICK_LEVEL
        record(1, 2, 0, 1, 0, 0), // 11 DRAWBAR_ADDITIONAL_PERCUSSION_MODE
};

// Block levels change several times: ids 3 and 4 have 3 blocks, ids 29 to 39 have 16, ids 40 to 42
// have 4, and ids 43 to 48 have levels of 4 and 7, which makes 28. The remaining rows, ids 0 to 2
// and 5 to 28, have none. Id 3 starts at 8192, half of the 16384 values that 14 bits can hold, and
// has the same number as display offset. Id 8 stops at 192 though 8 bits reach 255, and id 13
// stops at 4 though 3 bits reach 7. Range checks therefore have to use the limits and not the
// width.
constexpr ParameterAttrib PsSplitParameterAttribTable[49] = {
        record(1, 7, 0, 127, 64, 64), // 0 SPLIT_PITCH_KEYCENT_PITCH_KEY
        record(1, 16, 0, 65535, 0, 0), // 1 SPLIT_PITCH_KEYCENT_PITCH_CENT
        record(1, 4, 0, 15, 0, 0), // 2 SPLIT_CENT_PER_KEY
        record(1, 14, 0, 16383, 8192, 8192, blocks(3)), // 3 SPLIT_PITCH_ENV_LEVEL
        record(1, 10, 0, 1023, 512, 0, blocks(3)), // 4 SPLIT_PITCH_ENV_RATE
        record(1, 2, 0, 3, 0, 0), // 5 SPLIT_KFF_FILTER_TYPE
        record(1, 7, 0, 127, 127, 0), // 6 SPLIT_KFF_CUTOFF
        record(1, 7, 0, 127, 2, 0), // 7 SPLIT_KFF_CUTOFF_KEYSCALING_TBL
        record(1, 8, 0, 192, 128, 128), // 8 SPLIT_KFF_GAIN
        record(1, 7, 0, 127, 2, 0), // 9 SPLIT_KFF_GAIN_KEYSCALING_TBL
        record(1, 7, 0, 127, 2, 0), // 10 SPLIT_KFF_TOUCH_TBL
        record(1, 7, 0, 127, 127, 0), // 11 SPLIT_KFF_TOUCHDEPTH
        record(1, 7, 0, 127, 2, 0), // 12 SPLIT_KFF_DECAYRATE_KEYSCALING_TBL
        record(1, 3, 0, 4, 0, 0), // 13 SPLIT_TVF_FILTER_TYPE
        record(1, 14, 0, 16383, 0, 0), // 14 SPLIT_TVF_RESONANCE
        record(1, 7, 0, 127, 127, 0), // 15 SPLIT_TVF_CUTOFF
        record(1, 7, 0, 127, 2, 0), // 16 SPLIT_TVF_TOUCH_TBL
        record(1, 7, 0, 127, 127, 0), // 17 SPLIT_TVF_TOUCHDEPTH
        record(1, 7, 0, 127, 2, 0), // 18 SPLIT_TVF_DECAYRATE_KEYSCALING_TBL
        record(1, 7, 0, 127, 2, 0), // 19 SPLIT_TVF_CUTOFF_KEYSCALING_TBL
        record(1, 7, 0, 127, 2, 0), // 20 SPLIT_TVA_TOUCH_TBL
        record(1, 7, 0, 127, 127, 0), // 21 SPLIT_TVA_TOUCH_DEPTH
        record(1, 7, 0, 127, 2, 0), // 22 SPLIT_TVA_DECAYRATE_KEYSCALING_TBL
        record(1, 7, 0, 127, 2, 0), // 23 SPLIT_TVF_TVA_ATTACK_RATE_TOUCH_TBL
        record(1, 7, 0, 127, 127, 0), // 24 SPLIT_VOLUME
        record(1, 7, 0, 127, 64, 0), // 25 SPLIT_PAN
        record(1, 7, 0, 127, 0, 0), // 26 SPLIT_AMP_TOUCH_TBL
        record(1, 7, 0, 127, 127, 0), // 27 SPLIT_AMP_TOUCHDEPTH
        record(1, 7, 0, 127, 2, 0), // 28 SPLIT_AMP_KEYSCALING_TBL
        record(1, 7, 0, 127, 0, 0, blocks(16)), // 29 SPLIT_WAVE_SPLITS_KEY_LOW
        record(1, 7, 0, 127, 127, 0, blocks(16)), // 30 SPLIT_WAVE_SPLITS_KEY_HIGH
        record(1, 14, 0, 16383, 0, 0, blocks(16)), // 31 SPLIT_WAVE_SPLITS_WAVE_NUMBER
        record(1, 8, 0, 255, 128, 0, blocks(16)), // 32 SPLIT_WAVE_SPLITS_GAIN_OFFSET
        record(1, 7, 0, 127, 64, 0, blocks(16)), // 33 SPLIT_WAVE_SPLITS_CUTOFF_OFFSET
        record(1, 8, 0, 255, 128, 0, blocks(16)), // 34 SPLIT_WAVE_SPLITS_AMP_OFFSET
        record(1, 2, 0, 3, 0, 0, blocks(16)), // 35 SPLIT_WAVE_SPLITS_KFF_ENV_NUMBER
        record(1, 2, 0, 3, 0, 0, blocks(16)), // 36 SPLIT_WAVE_SPLITS_TVF_ENV_NUMBER
        record(1, 2, 0, 3, 0, 0, blocks(16)), // 37 SPLIT_WAVE_SPLITS_TVA_ENV_NUMBER
        record(1, 2, 0, 3, 0, 0, blocks(16)), // 38 SPLIT_WAVE_SPLITS_WAVE_START_TYPE
        record(1, 1, 0, 1, 0, 0, blocks(16)), // 39 SPLIT_WAVE_SPLITS_WAVE_LOOP_TYPE
        record(1, 4, 0, 15, 0, 0, blocks(4)), // 40 SPLIT_LOOP_ENV_CONTROL_KFF_STEP_NUMBER
        record(1, 4, 0, 15, 0, 0, blocks(4)), // 41 SPLIT_LOOP_ENV_CONTROL_TVF_STEP_NUMBER
        record(1, 4, 0, 15, 0, 0, blocks(4)), // 42 SPLIT_LOOP_ENV_CONTROL_TVA_STEP_NUMBER
        record(1, 14, 0, 12287, 8192, 0, blocks(4, 7)), // 43 SPLIT_KFF_ENV_STEP_RATE_GAIN_LEVEL
        record(1, 10, 0, 16383, 0, 0, blocks(4, 7)), // 44 SPLIT_KFF_ENV_STEP_RATE_GAIN_RATE
        record(1, 14, 0, 16383, 0, 0, blocks(4, 7)), // 45 SPLIT_TVF_ENV_STEP_RATE_LEVEL_LEVEL
        record(1, 10, 0, 1023, 512, 0, blocks(4, 7)), // 46 SPLIT_TVF_ENV_STEP_RATE_LEVEL_RATE
        record(1, 14, 0, 16383, 0, 0, blocks(4, 7)), // 47 SPLIT_TVA_ENV_STEP_RATE_LEVEL_LEVEL
        record(1, 10, 0, 1023, 512, 0, blocks(4, 7)), // 48 SPLIT_TVA_ENV_STEP_RATE_LEVEL_RATE
};

// Ids 22 to 24 have one block level with a single block, which is not the same as having no
// blocks: blocks(1) has size 1 and turns into a one-element vector, while a row such as id 21 has
// size 0 and turns into an empty one. Ids 25 to 30 have levels of 1 and 7, so the outer block
// number can only be 0 and the inner one runs from 0 to 6, seven blocks in all. Dropping the level
// of 1 would change the number of levels that callers see, even though the number of blocks would
// stay the same.
constexpr ParameterAttrib PsInstParameterAttribTable[31] = {
        record(1, 16, 0, 65535, 0, 0), // 0 INST_PITCH_KEYCENT_PITCH_KEY_CENT
        record(1, 14, 0, 16383, 0, 0), // 1 INST_WAVE_NUMBER
        record(1, 2, 0, 3, 0, 0), // 2 INST_WAVE_START_TYPE
        record(1, 1, 0, 1, 0, 0), // 3 INST_WAVE_LOOP_TYPE
        record(1, 14, 0, 16383, 8192, 8192, blocks(3)), // 4 INST_PITCH_ENV_LEVEL
        record(1, 10, 0, 1023, 512, 0, blocks(3)), // 5 INST_PITCH_ENV_RATE
        record(1, 2, 0, 3, 0, 0), // 6 INST_KFF_FILTER_TYPE
        record(1, 7, 0, 127, 127, 0), // 7 INST_KFF_CUTOFF
        record(1, 8, 0, 192, 128, 128), // 8 INST_KFF_GAIN
        record(1, 7, 0, 127, 2, 0), // 9 INST_KFF_TOUCH_TBL
        record(1, 7, 0, 127, 127, 0), // 10 INST_KFF_TOUCHDEPTH
        record(1, 3, 0, 4, 0, 0), // 11 INST_TVF_FILTER_TYPE
        record(1, 14, 0, 16383, 0, 0), // 12 INST_TVF_RESONANCE
        record(1, 7, 0, 127, 127, 0), // 13 INST_TVF_CUTOFF
        record(1, 7, 0, 127, 2, 0), // 14 INST_TVF_TOUCH_TBL
        record(1, 7, 0, 127, 127, 0), // 15 INST_TVF_TOUCHDEPTH
        record(1, 7, 0, 127, 2, 0), // 16 INST_TVA_TOUCH_TBL
        record(1, 7, 0, 127, 127, 0), // 17 INST_TVA_TOUCH_DEPTH
        record(1, 7, 0, 127, 2, 0), // 18 INST_TVF_TVA_ATTACK_RATE_TOUCH_TBL
        record(1, 7, 0, 127, 127, 0), // 19 INST_VOLUME
        record(1, 7, 0, 127, 0, 0), // 20 INST_AMP_TOUCH_TBL
        record(1, 7, 0, 127, 127, 0), // 21 INST_AMP_TOUCHDEPTH
        record(1, 4, 0, 15, 0, 0, blocks(1)), // 22 INST_LOOP_ENV_CONTROL_KFF_STEP_NUMBER
        record(1, 4, 0, 15, 0, 0, blocks(1)), // 23 INST_LOOP_ENV_CONTROL_TVF_STEP_NUMBER
        record(1, 4, 0, 15, 0, 0, blocks(1)), // 24 INST_LOOP_ENV_CONTROL_TVA_STEP_NUMBER
        record(1, 14, 0, 12287, 8192, 0, blocks(1, 7)), // 25 INST_KFF_ENV_STEP_RATE_GAIN_LEVEL
        record(1, 10, 0, 16383, 0, 0, blocks(1, 7)), // 26 INST_KFF_ENV_STEP_RATE_GAIN_RATE
        record(1, 14, 0, 16383, 0, 0, blocks(1, 7)), // 27 INST_TVF_ENV_STEP_RATE_LEVEL_LEVEL
        record(1, 10, 0, 1023, 512, 0, blocks(1, 7)), // 28 INST_TVF_ENV_STEP_RATE_LEVEL_RATE
        record(1, 14, 0, 16383, 0, 0, blocks(1, 7)), // 29 INST_TVA_ENV_STEP_RATE_LEVEL_LEVEL
        record(1, 10, 0, 1023, 512, 0, blocks(1, 7)), // 30 INST_TVA_ENV_STEP_RATE_LEVEL_RATE
};

// Ids 7 to 12 have four blocks each and ids 13 to 20 have two, as do ids 2 and 3; the other rows
// have none. Widths of 20, 24 and 32 bits occur side by side, with maxima of 1048575, 16777215 and
// 4294967295, each the largest value of its width. The suffix u makes the last one an unsigned
// int, the type of the field. A SysEx data byte carries seven bits, so these values need at least
// three, four and five bytes. The default of id 0, 46875, fits 16 unsigned bits but would not fit
// a signed 16-bit type.
constexpr ParameterAttrib PsWaveParamParameterAttribTable[21] = {
        record(1, 16, 0, 65535, 46875, 0), // 0 WAVEPARAM_SAMPLING_RATE
        record(1, 16, 0, 65535, 0, 0), // 1 WAVEPARAM_PITCH_KEYCENT_PITCH_KEY_CENT
        record(1, 14, 0, 16383, 8192, 8192, blocks(2)), // 2 WAVEPARAM_LOOP_TUNE_LEVEL
        record(1, 10, 0, 1023, 512, 0, blocks(2)), // 3 WAVEPARAM_LOOP_TUNE_RATE
        record(1, 4, 0, 15, 2, 0), // 4 WAVEPARAM_WAVE_FORMAT
        record(1, 8, 0, 255, 32, 0), // 5 WAVEPARAM_NORMALIZATION_VALUE
        record(1, 7, 0, 127, 60, 0), // 6 WAVEPARAM_ORIGINAL_KEY
        record(1, 24, 0, 16777215, 0, 0, blocks(4)), // 7 WAVEPARAM_START_POINTS_POINT
        record(1, 24, 0, 16777215, 0, 0,
               blocks(4)), // 8 WAVEPARAM_START_POINTS_WAVE_DATA_INIT_VALUE_PRE_AMP
        record(1, 24, 0, 16777215, 0, 0,
               blocks(4)), // 9 WAVEPARAM_START_POINTS_WAVE_DATA_INIT_VALUE_BASE_AMP
        record(1, 24, 0, 16777215, 0, 0,
               blocks(4)), // 10 WAVEPARAM_START_POINTS_WAVE_DATA_INIT_VALUE_NEXT_AMP
        record(1, 24, 0, 16777215, 0, 0,
               blocks(4)), // 11 WAVEPARAM_START_POINTS_WAVE_DATA_INIT_VALUE_NEXT_TO_NEXT_AMP
        record(1, 32, 0, 4294967295u, 0, 0,
               blocks(4)), // 12 WAVEPARAM_START_POINTS_WAVE_DATA_INIT_VALUE_HEADER
        record(1, 32, 0, 4294967295u, 0, 0, blocks(2)), // 13 WAVEPARAM_LOOP_POINTS_TOP
        record(1, 20, 0, 1048575, 0, 0, blocks(2)), // 14 WAVEPARAM_LOOP_POINTS_POINT
        record(1, 24, 0, 16777215, 0, 0, blocks(2)), // 15 WAVEPARAM_LOOP_POINTS_END
        record(1, 24, 0, 16777215, 0, 0,
               blocks(2)), // 16 WAVEPARAM_LOOP_POINTS_WAVE_DATA_INIT_VALUE_PRE_AMP
        record(1, 24, 0, 16777215, 0, 0,
               blocks(2)), // 17 WAVEPARAM_LOOP_POINTS_WAVE_DATA_INIT_VALUE_BASE_AMP
        record(1, 24, 0, 16777215, 0, 0,
               blocks(2)), // 18 WAVEPARAM_LOOP_POINTS_WAVE_DATA_INIT_VALUE_NEXT_AMP
        record(1, 24, 0, 16777215, 0, 0,
               blocks(2)), // 19 WAVEPARAM_LOOP_POINTS_WAVE_DATA_INIT_VALUE_NEXT_TO_NEXT_AMP
        record(1, 32, 0, 4294967295u, 0, 0,
               blocks(2)), // 20 WAVEPARAM_LOOP_POINTS_WAVE_DATA_INIT_VALUE_HEADER
};

// Both rows are 32 bits wide while their maximum, 16777215, would fit 24 bits. The width fixes the
// coded size: at seven bits for each SysEx data byte, a 32-bit value needs at least five bytes and
// a 24-bit one at least four. Narrowing the width to suit the maximum would therefore change the
// message layout, and the decoder's exact size check would turn down replies coded at 32 bits. The
// limits can be changed without touching the layout, since neither the encoders nor the decoder
// read them.
constexpr ParameterAttrib PsWaveDataParameterAttribTable[2] = {
        record(1, 32, 0, 16777215, 0, 0), // 0 WAVEDATA_INFO_ADDRESS
        record(1, 32, 0, 16777215, 0, 0), // 1 WAVEDATA_INFO_SIZE
};

// Ids 1 to 4 hold the same records as ids 77 to 80 of PsToneParameterAttribTable, 76 ids lower,
// and a change to one set usually concerns the other. Three of them hold several elements: 16 for
// id 1, 32 for id 3 and 16 for id 4. The number of values is sent as one less, so full reads use
// lengths of 15, 31 and 15. A reply for id 2, one 14-bit value with length 0, has 24 + 2 + 1 = 27
// bytes. Reading the 16 values of id 4 takes at least 80 value bytes, five for each 32-bit value.
constexpr ParameterAttrib PsDspParameterAttribTable[5] = {
        record(1, 1, 0, 1, 0, 0), // 0 DSP_BYPASS
        record(16, 7, 0, 127, 32, 0), // 1 DSP_DSP_NAME
        record(1, 14, 0, 16383, 0, 0), // 2 DSP_DSP_ALGORITHM
        record(32, 7, 0, 127, 64, 0), // 3 DSP_DSP_PARAMETER7
        record(16, 32, 0, 4294967295u, 0, 0), // 4 DSP_DSP_PARAMETER16
};

// Element count and blocks combine here, and the two multiply. Id 14 has 17 elements in each of 4
// blocks, 68 values; id 20 has 15 in each of 4, 60 values; id 26 has 128 in each of 8, 1024
// values. A single message addresses one set of block numbers, so it takes eight address settings
// to cover id 26. Ids 10 and 11 hold 88 elements without blocks, so only the data index tells them
// apart. Ids 5 to 9 repeat the records of ids 0 to 4. Reading one block of id 20, with length 14,
// gives 24 + 15 * 2 + 1 = 55 bytes.
constexpr ParameterAttrib PsKeyscannerParameterAttribTable[28] = {
        record(1, 2, 0, 3, 1, 0), // 0 KEYSCANNER_CONTROL_RESOLUTION
        record(1, 2, 0, 3, 2, 0), // 1 KEYSCANNER_CONTROL_PAD_ON_CHATTER
        record(1, 2, 0, 3, 2, 0), // 2 KEYSCANNER_CONTROL_PAD_OFF_CHATTER
        record(1, 2, 0, 3, 2, 0), // 3 KEYSCANNER_CONTROL_KEY_ON_CHATTER
        record(1, 2, 0, 3, 2, 0), // 4 KEYSCANNER_CONTROL_KEY_OFF_CHATTER
        record(1, 2, 0, 3, 1, 0), // 5 KEYSCANNER_SLAVE_CONTROL_RESOLUTION
        record(1, 2, 0, 3, 2, 0), // 6 KEYSCANNER_SLAVE_CONTROL_PAD_ON_CHATTER
        record(1, 2, 0, 3, 2, 0), // 7 KEYSCANNER_SLAVE_CONTROL_PAD_OFF_CHATTER
        record(1, 2, 0, 3, 2, 0), // 8 KEYSCANNER_SLAVE_CONTROL_KEY_ON_CHATTER
        record(1, 2, 0, 3, 2, 0), // 9 KEYSCANNER_SLAVE_CONTROL_KEY_OFF_CHATTER
        record(88, 8, 0, 63, 32, 0), // 10 KEYSCANNER_VELOCITY_KEY_CORRECT
        record(88, 8, 0, 63, 32, 0), // 11 KEYSCANNER_SLAVE_VELOCITY_KEY_CORRECT
        record(1, 7, 0, 127, 0, 0, blocks(4)), // 12 KEYSCANNER_SENSE_BIAS_WHITE_BIAS
        record(1, 7, 0, 127, 0, 0, blocks(4)), // 13 KEYSCANNER_SENSE_BIAS_BLACK_BIAS
        record(17, 8, 0, 255, 127, 0, blocks(4)), // 14 KEYSCANNER_SENSE_WHITE_CURVE
        record(17, 8, 0, 255, 127, 0, blocks(4)), // 15 KEYSCANNER_SENSE_BLACK_CURVE
        record(1, 7, 0, 127, 0, 0), // 16 KEYSCANNER_SLAVE_SENSE_BIAS_WHITE_BIAS
        record(1, 7, 0, 127, 0, 0), // 17 KEYSCANNER_SLAVE_SENSE_BIAS_BLACK_BIAS
        record(17, 8, 0, 255, 127, 0), // 18 KEYSCANNER_SLAVE_SENSE_WHITE_CURVE
        record(17, 8, 0, 255, 127, 0), // 19 KEYSCANNER_SLAVE_SENSE_BLACK_CURVE
        record(15, 14, 0, 16383, 16383, 0, blocks(4)), // 20 KEYSCANNER_CORRECT_WHITE_S
        record(15, 14, 0, 16383, 16383, 0, blocks(4)), // 21 KEYSCANNER_CORRECT_WHITE_K
        record(16, 8, 0, 255, 255, 0, blocks(4)), // 22 KEYSCANNER_CORRECT_WHITE_C
        record(15, 14, 0, 16383, 16383, 0, blocks(4)), // 23 KEYSCANNER_CORRECT_BLACK_S
        record(15, 14, 0, 16383, 16383, 0, blocks(4)), // 24 KEYSCANNER_CORRECT_BLACK_K
        record(16, 8, 0, 255, 255, 0, blocks(4)), // 25 KEYSCANNER_CORRECT_BLACK_C
        record(128, 16, 0, 65535, 4369, 0, blocks(8)), // 26 KEYSCANNER_DELAY_TBL
        record(1, 1, 0, 1, 0, 0, blocks(8)), // 27 KEYSCANNER_DELAY_DCRS
};

// Id 0 has 17 bits because its maximum, 131071, is twice the 16-bit range less one. Its default,
// 65536, is the midpoint and already one more than 16 bits can hold, so an unsigned short would
// turn it into 0; values have to stay in the unsigned int that the messages use. The 12 elements
// are told apart by data index, and a full read uses length 11 and at least 36 value bytes, three
// for each value. Id 1 is a single bit, so the two ids cannot share a width.
constexpr ParameterAttrib PsScaleTuneParameterAttribTable[2] = {
        record(12, 17, 0, 131071, 65536, 0), // 0 SCALETUNE_NOTE
        record(1, 1, 0, 1, 0, 0), // 1 SCALETUNE_A_KEY_MODE
};

// One id covers many values: 88 elements in each of 2 * 4 = 8 blocks, 704 in all. The data index
// picks the element and the block numbers pick one of the eight sets, so a full read of one set
// uses length 87. The width is 16 bits although the maximum of 1023 would fit 10; coding follows
// the width, so each value needs at least three SysEx data bytes, where 10 bits would need two.
// The default, 512, is the middle of the range. Id 1 is past the end and leads to the unkeyed
// record.
constexpr ParameterAttrib PsStretchTuneParameterAttribTable[1] = {
        record(88, 16, 0, 1023, 512, 0, blocks(2, 4)), // 0 STRETCHTUNE_LAYER_SPLIT_KEYTUNE
};

// The 256 values are 256 blocks of one element, so each has its own block number and the data
// index stays 0. Block numbers run from 0 to 255, which is more than one seven-bit byte can hold;
// the address sends each level as 14 bits, enough for 16383. Since a request names only one block
// number for each level, and a block holds one element here, the values are read one by one with
// length 0. Turning the blocks into elements would need different addressing in the callers, even
// though the number of values would be unchanged.
constexpr ParameterAttrib PsExtTblParameterAttribTable[1] = {
        record(1, 16, 0, 65535, 0, 0, blocks(256)), // 0 EXTTBL_DATA_VALUE
};

// Here the 128 values are elements of one record without blocks, the opposite of
// PsExtTblParameterAttribTable, so they are told apart by data index 0 to 127 and can be asked for
// together with length 127. At 8 bits a value needs at least two SysEx data bytes, so a full read
// takes 256 value bytes or more. The encoders check in debug builds that a message stays below
// IP_MESSAGE_MAX_LENGTH; a read in parts moves the data index forward, for instance index 64 with
// length 63 for the second half.
constexpr ParameterAttrib PsTableParameterAttribTable[1] = {
        record(128, 8, 0, 255, 0, 0), // 0 TABLE_DAMPER
};

// The record equals that of PsStretchTuneParameterAttribTable apart from the blocks, which are
// absent here: 88 values in all, not 8 sets of 88. Its block vector is therefore empty, and the
// block fields of a message still have to be filled, since the address has room for four levels
// whatever the record says; unset levels are sent as 0. Code that handles both tables must take
// the number of levels from the record and not from the element count, which is 88 in both.
constexpr ParameterAttrib PsToneStretchTuneParameterAttribTable[1] = {
        record(88, 16, 0, 1023, 512, 0), // 0 TONESTRETCHTUNE_KEYTUNE
};

// Id 0 has a minimum of 32, so its default has to be at least 32 as well; zero-filled data would
// lie below the limit. It holds 12 elements, read in full with length 11, while the three tables
// that follow have 16 in the same place, so a buffer or length taken from one of them does not fit
// here. Ids 1 and 2 are coded with 32 bits but stop at 16777215, which leaves the top 8 bits at 0
// in any value within the limits.
constexpr ParameterAttrib PsSMFParameterAttribTable[3] = {
        record(12, 7, 32, 127, 32, 0), // 0 SMF_NAME
        record(1, 32, 0, 16777215, 0, 0), // 1 SMF_ADDRESS
        record(1, 32, 0, 16777215, 0, 0), // 2 SMF_SIZE
};

// Id 0 has 16 elements of 7 bits with limits 32 to 127, so a full read uses length 15. Ids 1 and 2
// hold one 32-bit value each and need a separate request, because a message names a single id.
// Seven-bit and 32-bit values differ in coded size, so the width found for id 0 must not be used
// for the other two. The type of the array carries its length of 3 into tableOf, and ids from 3 on
// give the unkeyed record when looked up.
constexpr ParameterAttrib PsArpeggioDirParameterAttribTable[3] = {
        record(16, 7, 32, 127, 32, 0), // 0 ARPEGGIODIR_NAME
        record(1, 32, 0, 16777215, 0, 0), // 1 ARPEGGIODIR_ADDRESS
        record(1, 32, 0, 16777215, 0, 0), // 2 ARPEGGIODIR_SIZE
};

// The three records equal those of PsArpeggioDirParameterAttribTable, but the category decides
// which array is read, and each category has its own case in tableOf. The copies are independent:
// raising the element count of id 0 here leaves the other table at 16. Since both answer an id
// with equal records, a lookup with the wrong category goes unnoticed in the widths, and only the
// category byte at offset 6 of the message tells the two apart. The decoder reports that byte
// through getCategory.
constexpr ParameterAttrib PsPhraseDirParameterAttribTable[3] = {
        record(16, 7, 32, 127, 32, 0), // 0 PHRASEDIR_NAME
        record(1, 32, 0, 16777215, 0, 0), // 1 PHRASEDIR_ADDRESS
        record(1, 32, 0, 16777215, 0, 0), // 2 PHRASEDIR_SIZE
};

// Equal to the two tables before it, record by record, and again a separate array with its own
// case in tableOf. The minimum and default of id 0 are both 32, so a fresh value sits exactly on
// the lower limit, and the 16 elements all start from that one default, as a record stores a
// single default for its whole element array. The same holds for the limits: they apply to each
// element, and a record cannot give one element a range of its own.
constexpr ParameterAttrib PsSongDirParameterAttribTable[3] = {
        record(16, 7, 32, 127, 32, 0), // 0 SONGDIR_NAME
        record(1, 32, 0, 16777215, 0, 0), // 1 SONGDIR_ADDRESS
        record(1, 32, 0, 16777215, 0, 0), // 2 SONGDIR_SIZE
};

// Id 0 holds 384 elements, more than a seven-bit length or index could count; both fields are sent
// as 14 bits, so the last index, 383, fits. At 8 bits a value needs at least two SysEx data bytes,
// which makes 768 value bytes or more for a full transfer, and the encoders assert that a message
// stays under IP_MESSAGE_MAX_LENGTH. A transfer in parts sets the data index to the first element
// of each part, for instance 128 for the second part when 128 values are sent at a time. Id 1 is a
// single bit and is addressed on its own.
constexpr ParameterAttrib PsLcdControllerParameterAttribTable[2] = {
        record(384, 8, 0, 255, 0, 0), // 0 LCDCONTROLLER_DMX_SCREEN
        record(1, 1, 0, 1, 0, 0), // 1 LCDCONTROLLER_DMX_UPDATE
};

// Several rows have a minimum above 0, so zero is no neutral value here: id 3 runs from 267 to
// 771, ids 5 to 7 from 30 to 255, and ids 16 and 65 start at 1. In ids 4, 9 and 10 the limits lie
// evenly around the default of 64, by 24, 12 and 3, as in 40 to 88. Maxima are often not at the
// edge of the width, such as 19 in 8 bits for ids 28 to 32. Ids 59 to 63 are unkeyed and keep id
// 64 in its place. No row has blocks.
constexpr ParameterAttrib PsSpecParameterAttribTable[82] = {
        record(1, 8, 0, 99, 0, 0), // 0 SPEC_PATCH_NUMBER
        record(1, 16, 0, 65535, 32, 0), // 1 SPEC_PATCH_FILTER
        record(1, 2, 0, 2, 0, 0), // 2 SPEC_STARTUP_ITEMSELECT
        record(1, 10, 267, 771, 512, 512), // 3 SPEC_SETTING_TUNE
        record(1, 7, 40, 88, 64, 64), // 4 SPEC_SETTING_COARSE
        record(1, 8, 30, 255, 120, 0), // 5 SPEC_RELATIVE_TEMPO_NRT
        record(1, 8, 30, 255, 120, 0), // 6 SPEC_RELATIVE_TEMPO_DNT
        record(1, 8, 30, 255, 120, 0), // 7 SPEC_RELATIVE_TEMPO_ORG
        record(1, 1, 0, 1, 0, 0), // 8 SPEC_PLAYMODE
        record(1, 7, 52, 76, 64, 64), // 9 SPEC_TRANSPOSE
        record(1, 7, 61, 67, 64, 64), // 10 SPEC_OCTAVE_SHIFT
        record(1, 7, 0, 127, 100, 0), // 11 SPEC_EXTERNAL_VOLUME
        record(1, 7, 0, 15, 0, 0), // 12 SPEC_KEYBOARD_CHANNEL
        record(1, 1, 0, 1, 1, 0), // 13 SPEC_LOCAL_CONTROL
        record(1, 1, 0, 1, 1, 0), // 14 SPEC_SEQ_MIDIOUT
        record(1, 10, 0, 998, 0, 0), // 15 SPEC_CARD_SONG_NUMBER
        record(1, 7, 1, 17, 9, 0), // 16 SPEC_LCD_CONTRAST
        record(1, 1, 0, 1, 0, 0), // 17 SPEC_PANEL_LOCK
        record(1, 1, 0, 1, 1, 0), // 18 SPEC_APO_MODE
        record(1, 1, 0, 1, 1, 0), // 19 SPEC_AUTO_RESUME
        record(1, 8, 0, 199, 0, 0), // 20 SPEC_TONECATE1
        record(1, 8, 0, 99, 0, 0), // 21 SPEC_TONECATE2
        record(1, 8, 0, 99, 0, 0), // 22 SPEC_TONECATE3
        record(1, 8, 0, 99, 0, 0), // 23 SPEC_TONECATE4
        record(1, 8, 0, 119, 0, 0), // 24 SPEC_TONECATE5
        record(1, 8, 0, 79, 0, 0), // 25 SPEC_TONECATE6
        record(1, 8, 0, 119, 0, 0), // 26 SPEC_TONECATE7
        record(1, 8, 0, 109, 0, 0), // 27 SPEC_TONECATE8
        record(1, 8, 0, 19, 0, 0), // 28 SPEC_PATCHCATE1
        record(1, 8, 0, 19, 0, 0), // 29 SPEC_PATCHCATE2
        record(1, 8, 0, 19, 0, 0), // 30 SPEC_PATCHCATE3
        record(1, 8, 0, 19, 0, 0), // 31 SPEC_PATCHCATE4
        record(1, 8, 0, 19, 0, 0), // 32 SPEC_PATCHCATE5
        record(1, 7, 0, 99, 0, 0), // 33 SPEC_PATCH_PRESET
        record(1, 7, 0, 99, 0, 0), // 34 SPEC_PATCH_USER
        record(1, 14, 0, 16383, 0, 0), // 35 SPEC_TONE_PRESET
        record(1, 14, 0, 16383, 0, 0), // 36 SPEC_TONE_USER
        record(1, 7, 0, 99, 0, 0), // 37 SPEC_SEQ_PRESET
        record(1, 7, 0, 99, 0, 0), // 38 SPEC_SEQ_USER
        record(1, 16, 0, 999, 0, 0), // 39 SPEC_PHRASE_PRESET
        record(1, 16, 0, 999, 0, 0), // 40 SPEC_PHRASE_USER
        record(1, 7, 0, 99, 0, 0), // 41 SPEC_ARPEGGIO_PRESET
        record(1, 7, 0, 99, 0, 0), // 42 SPEC_ARPEGGIO_USER
        record(1, 4, 0, 2, 0, 0), // 43 SPEC_MIDIOUT_SELECT
        record(1, 4, 0, 1, 0, 0), // 44 SPEC_USBOUT_SELECT
        record(1, 1, 0, 1, 1, 0), // 45 SPEC_MIDIIN_ENABLE
        record(1, 1, 0, 1, 1, 0), // 46 SPEC_USBIN_ENABLE
        record(1, 4, 0, 2, 0, 0), // 47 SPEC_SYNC_MODE
        record(1, 1, 0, 1, 0, 0), // 48 SPEC_PATCH_PC_ENABLE
        record(1, 1, 0, 1, 0, 0), // 49 SPEC_STEPSEQ_PC_ENABLE
        record(1, 1, 0, 1, 0, 0), // 50 SPEC_PHRASE_PC_ENABLE
        record(1, 1, 0, 1, 0, 0), // 51 SPEC_ARPEGGIO_PC_ENABLE
        record(1, 7, 0, 127, 127, 0), // 52 SPEC_DEVICE_ID
        record(1, 7, 0, 15, 0, 0), // 53 SPEC_BASIC_CH
        record(1, 8, 0, 199, 0, 0), // 54 SPEC_PHRASE_TMP
        record(1, 16, 0, 65535, 0, 0), // 55 SPEC_DATANUM_TMP
        record(1, 2, 0, 3, 0, 0), // 56 SPEC_PEDAL1_FILTER
        record(1, 2, 0, 3, 0, 0), // 57 SPEC_PEDAL2_FILTER
        record(1, 1, 0, 1, 1, 0), // 58 SPEC_INIT_BY_WAVE
        unkeyed, // 59
        unkeyed, // 60
        unkeyed, // 61
        unkeyed, // 62
        unkeyed, // 63
        record(1, 2, 0, 3, 2, 0), // 64 SPEC_TOUCH_CURVE
        record(1, 7, 1, 127, 100, 0), // 65 SPEC_TOUCH_OFF_VELOCITY
        record(1, 1, 0, 1, 1, 0), // 66 SPEC_TOUCH_HIGH_RESO_VELOCITY_ENABLE
        record(1, 5, 0, 16, 0, 0), // 67 SPEC_TEMPER_TEMPER_TYPE
        record(1, 4, 0, 11, 0, 0), // 68 SPEC_TEMPER_BASE_NOTE
        record(1, 1, 0, 1, 1, 0), // 69 SPEC_PHRASE_GUIDE
        record(1, 2, 0, 2, 0, 0), // 70 SPEC_PHRASE_PRECOUNT
        record(1, 1, 0, 1, 0, 0), // 71 SPEC_PHRASE_HIGH_RESO_REC
        record(1, 8, 0, 255, 0, 0), // 72 SPEC_ADDITIONAL_MIDI_RX_FLAG
        record(1, 7, 0, 127, 127, 0), // 73 SPEC_ADDITIONAL_AUDIO_VOLUME
        record(1, 1, 0, 1, 0, 0), // 74 SPEC_ADDITIONAL_SYSFX_BYPASS_ONOFF
        record(1, 1, 0, 1, 0, 0), // 75 SPEC_ADDITIONAL_MASFX_BYPASS_ONOFF
        record(1, 4, 0, 15, 0, 0), // 76 SPEC_ADDITIONAL_DATA_VERSION
        record(1, 10, 0, 1, 0, 0), // 77 SPEC_ADDITIONAL_RESERVED_0
        record(1, 32, 0, 1, 0, 0), // 78 SPEC_ADDITIONAL_RESERVED_1
        record(1, 32, 0, 1, 0, 0), // 79 SPEC_ADDITIONAL_RESERVED_2
        record(1, 32, 0, 1, 0, 0), // 80 SPEC_ADDITIONAL_RESERVED_3
        record(1, 32, 0, 1, 0, 0), // 81 SPEC_ADDITIONAL_RESERVED_4
};

// Blocks come in two sizes: ids 7 to 10 have 4 and ids 11 to 20 have 88, while ids 0 to 6 have
// none. The 88 are blocks of one element, unlike the 88 elements in id 10 of
// PsKeyscannerParameterAttribTable, so a value is picked by block number and read with length 0;
// covering ids 11 to 20 completely takes 880 values. Rows of 15 and 16 bits alternate within both
// groups, with maxima of 32767 and 65535. The defaults 16384 and 32767 in the 15-bit rows are the
// middle and the end of that range.
constexpr ParameterAttrib PsResonatorParameterAttribTable[21] = {
        record(1, 1, 0, 1, 0, 0), // 0 RESONATOR_ENABLE
        record(1, 15, 0, 32767, 32767, 0), // 1 RESONATOR_TOTAL_VOLUME
        record(1, 16, 0, 65535, 8191, 0), // 2 RESONATOR_DAMPER_ENV_ATK_RATE
        record(1, 16, 0, 65535, 8191, 0), // 3 RESONATOR_RESO_ENV_ATK_RATE
        record(1, 14, 0, 16383, 0, 0), // 4 RESONATOR_RESO_TONE_NUMBER
        record(1, 7, 0, 127, 0, 0), // 5 RESONATOR_DAMPER_NOISE_TOUCH_TBL
        record(1, 7, 0, 127, 2, 0), // 6 RESONATOR_DAMPER_NOISE_KEYSCALING_TBL
        record(1, 15, 0, 32767, 32767, 0, blocks(4)), // 7 RESONATOR_DAMPERNOISE_HPF_CUTOFF
        record(1, 15, 0, 32767, 16384, 0,
               blocks(4)), // 8 RESONATOR_DAMPERNOISE_DAMPERENV_LEVEL_OFFSET
        record(1, 16, 0, 65535, 4096, 0, blocks(4)), // 9 RESONATOR_DAMPERNOISE_DAMPERENV_DECAY_RATE
        record(1, 16, 0, 65535, 4096, 0,
               blocks(4)), // 10 RESONATOR_DAMPERNOISE_DAMPERENV_RELEASE_RATE
        record(1, 15, 0, 32767, 32767, 0, blocks(88)), // 11 RESONATOR_DAMPERRESO_HPF_CUTOFF
        record(1, 15, 0, 32767, 0, 0, blocks(88)), // 12 RESONATOR_DAMPERRESO_COMBFILTER_READ
        record(1, 15, 0, 32767, 0, 0, blocks(88)), // 13 RESONATOR_DAMPERRESO_COMBFILTER_WRITE
        record(1, 15, 0, 32767, 0, 0, blocks(88)), // 14 RESONATOR_DAMPERRESO_COMBFILTER_FEEDBACK
        record(1, 15, 0, 32767, 16384, 0,
               blocks(88)), // 15 RESONATOR_DAMPERRESO_DAMPERENV_LEVEL_OFFSET
        record(1, 16, 0, 65535, 4096, 0,
               blocks(88)), // 16 RESONATOR_DAMPERRESO_DAMPERENV_DECAY_RATE
        record(1, 16, 0, 65535, 4096, 0,
               blocks(88)), // 17 RESONATOR_DAMPERRESO_DAMPERENV_RELEASE_RATE
        record(1, 15, 0, 32767, 16384, 0,
               blocks(88)), // 18 RESONATOR_DAMPERRESO_RESOENV_LEVEL_OFFSET
        record(1, 16, 0, 65535, 4096, 0, blocks(88)), // 19 RESONATOR_DAMPERRESO_RESOENV_DECAY_RATE
        record(1, 16, 0, 65535, 4096, 0,
               blocks(88)), // 20 RESONATOR_DAMPERRESO_RESOENV_RELEASE_RATE
};

// Ids 0, 3, 4 and 5 use the full 32 bits, so a value can exceed what a signed 32-bit int holds and
// has to stay unsigned on its way to and from a message. The two rows in between are narrow: id 1
// has 5 bits, which reach 31, but stops at 24, and id 2 has 7 bits with default and display offset
// both at 64. The wide rows are not adjacent, so a loop over ids 0 to 5 has to look up the width
// for each id and cannot carry it over from the one before.
constexpr ParameterAttrib PsArticulationLfoParameterAttribTable[6] = {
        record(1, 32, 0, 4294967295u, 0, 0), // 0 ARTICULATIONLFO_ADDRESS
        record(1, 5, 0, 24, 2, 0), // 1 ARTICULATIONLFO_RANGE
        record(1, 7, 0, 127, 64, 64), // 2 ARTICULATIONLFO_RATE
        record(1, 32, 0, 4294967295u, 0, 0), // 3 ARTICULATIONLFO_START_POSITION
        record(1, 32, 0, 4294967295u, 0, 0), // 4 ARTICULATIONLFO_LOOP_START_POSITION
        record(1, 32, 0, 4294967295u, 0, 0), // 5 ARTICULATIONLFO_LOOP_END_POSITION
};

// Id 10 is the exception: it has 7 bits, a maximum of 127 and a default of 96, while the other 13
// rows are 16 bits wide with limits 0 to 65535 and default 0. Treating the table as uniform would
// code id 10 at the wrong width, and the exact size check in decodeMsg would reject a reply
// decoded that way, since 16 bits need at least three SysEx data bytes and 7 bits fit in one. Each
// row holds one element and has no blocks, so length and data index are 0 for the whole table.
constexpr ParameterAttrib PsToneSettingParameterAttribTable[14] = {
        record(1, 16, 0, 65535, 0, 0), // 0 TONESETTING_VTW_TONE_WHEEL_SIN_WAVE_NUMBER
        record(1, 16, 0, 65535, 0, 0), // 1 TONESETTING_VTW_TONE_WHEEL_TYPE1_WAVE_NUMBER
        record(1, 16, 0, 65535, 0, 0), // 2 TONESETTING_VTW_TONE_WHEEL_TYPE2_WAVE_NUMBER
        record(1, 16, 0, 65535, 0, 0), // 3 TONESETTING_VTW_TONE_WHEEL_TYPE3_WAVE_NUMBER
        record(1, 16, 0, 65535, 0, 0), // 4 TONESETTING_VTW_TONE_WHEEL_TYPE4_WAVE_NUMBER
        record(1, 16, 0, 65535, 0, 0), // 5 TONESETTING_VTW_TONE_WHEEL_TYPE5_WAVE_NUMBER
        record(1, 16, 0, 65535, 0, 0), // 6 TONESETTING_VTW_TONE_WHEEL_TYPE6_WAVE_NUMBER
        record(1, 16, 0, 65535, 0, 0), // 7 TONESETTING_VTW_TONE_WHEEL_TYPE7_WAVE_NUMBER
        record(1, 16, 0, 65535, 0, 0), // 8 TONESETTING_VTW_LEAKAGE_NOISE_WAVE_NUMBER
        record(1, 16, 0, 65535, 0, 0), // 9 TONESETTING_VTW_RUNNING_NOISE_WAVE_NUMBER
        record(1, 7, 0, 127, 96, 0), // 10 TONESETTING_VTW_TONE_WHEEL_RUNNING_NOISE_AMP
        record(1, 16, 0, 65535, 0, 0), // 11 TONESETTING_VTW_PERCUSSION2ND_SPLIT_NUMBER
        record(1, 16, 0, 65535, 0, 0), // 12 TONESETTING_VTW_PERCUSSION3RD_SPLIT_NUMBER
        record(1, 16, 0, 65535, 0, 0), // 13 TONESETTING_VTW_CLICK_SPLIT_NUMBER
};

// Id 0 holds 10 elements of 32 bits, the same record as id 207 of PsSystemParameterAttribTable. A
// full transfer uses length 9 and at least 50 value bytes, five for each value. Id 1 is a single
// bit in a record of its own, and because a message names one id, the data and the bit cannot
// travel together: writing both takes two messages. The order in which they are sent is up to the
// caller, as nothing in the records ties the two ids to each other.
constexpr ParameterAttrib PsDevelopmentParameterAttribTable[2] = {
        record(10, 32, 0, 4294967295u, 0, 0), // 0 DEVELOPMENT_DATA
        record(1, 1, 0, 1, 0, 0), // 1 DEVELOPMENT_EXECUTE
};
