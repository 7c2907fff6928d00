// Zelvane recorder for an Arduino Uno or Nano (ATmega328P, 10-bit converter).
//
// Streams the two analog inputs in Zelvane's line protocol, 100 lines per
// second at 115200 baud, 8N1:
//
//   A0 -> channel 1, "increspature"      A1 -> channel 2, "marea"
//   one line per reading: "<A0>,<A1>\r\n", each value 0..1023
//
// Commands from Zelvane, one per line (all optional for a device):
//   "G <channel> <code>"  gain code 1, 2, 5 or 10 for the range 30, 15, 6, 3 V;
//                         this board has a fixed range, so it only remembers it
//   "L 1" / "L 0"         recording on / off: lights the board's LED (pin 13)
//   "I?"                  who are you: answers "I <id>", the id kept in EEPROM
//                         ("zelvane" until one is set), so Zelvane knows the
//                         board again whatever port it is plugged into
//   "I=<id>"              keeps a new id (1 to 32 printable characters, no
//                         blanks) in EEPROM and answers "I <id>"
//
// The inputs take 0..5 V. A plant's signals are small and may be negative:
// put an amplifier with an offset of 2.5 V in front (an instrumentation
// amplifier such as the INA126 or AD623 does it), and never connect the
// electrodes straight to the pins.

#include <EEPROM.h>

const unsigned long kPeriodMicros = 10000UL; // 100 lines per second
// EEPROM: a marker byte, then the id, NUL-terminated.
const byte kIdMarker = 0x5A;
const int kIdAddress = 1;
const byte kIdLongest = 32;
const byte kLedPin = LED_BUILTIN;

unsigned long nextLine = 0;
char command[40];
byte commandLength = 0;
byte gain[5] = {0, 5, 5, 5, 5};

void setup()
{
  pinMode(kLedPin, OUTPUT);
  digitalWrite(kLedPin, LOW);
  Serial.begin(115200);
  nextLine = micros();
}

void sendId()
{
  Serial.print("I ");
  if (EEPROM.read(0) != kIdMarker) {
    Serial.println("zelvane");
    return;
  }
  for (byte i = 0; i < kIdLongest; ++i) {
    char c = EEPROM.read(kIdAddress + i);
    if (c == '\0')
      break;
    Serial.print(c);
  }
  Serial.println();
}

// Keeps `id` when it is 1 to 32 printable characters without blanks.
void storeId(const char *id)
{
  byte length = 0;
  while (id[length] != '\0') {
    if (id[length] <= ' ' || id[length] > '~' || length >= kIdLongest)
      return;
    ++length;
  }
  if (length == 0)
    return;
  for (byte i = 0; i <= length; ++i)
    EEPROM.update(kIdAddress + i, id[i]);
  EEPROM.update(0, kIdMarker);
}

void runCommand()
{
  command[commandLength] = '\0';
  if (command[0] == 'L' && command[1] == ' ') {
    digitalWrite(kLedPin, command[2] == '1' ? HIGH : LOW);
  } else if (command[0] == 'I' && command[1] == '?') {
    sendId();
  } else if (command[0] == 'I' && command[1] == '=') {
    storeId(command + 2);
    sendId();
  } else if (command[0] == 'G' && command[1] == ' ') {
    int channel = 0, code = 0;
    if (sscanf(command + 2, "%d %d", &channel, &code) == 2 && channel >= 1 && channel <= 4)
      gain[channel] = code;
  }
  commandLength = 0;
}

void readCommands()
{
  while (Serial.available() > 0) {
    char c = Serial.read();
    if (c == '\n' || c == '\r') {
      if (commandLength > 0)
        runCommand();
    } else if (commandLength < sizeof command - 1) {
      command[commandLength++] = c;
    } else {
      commandLength = 0; // too long: not one of ours
    }
  }
}

void loop()
{
  readCommands();
  // Keep the pace of the clock, not of the loop, so lines do not drift.
  if ((long)(micros() - nextLine) < 0)
    return;
  nextLine += kPeriodMicros;

  int a0 = analogRead(A0);
  int a1 = analogRead(A1);
  Serial.print(a0);
  Serial.print(',');
  Serial.println(a1); // println ends the line with "\r\n"
}
