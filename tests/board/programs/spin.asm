* Runs for ever and never touches the serial port: only a signal, the
* escape key among them, ends it.
         ORG     $0100
START    BRA     START
         END     START
