<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="it_IT">
<context>
    <name>zelvane::AboutWindow</name>
    <message>
        <source>Informazioni su Zelvane</source>
        <translation>About Zelvane</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>zelvane::AlignedExport</name>
    <message>
        <source>Registrazioni a %1 letture al secondo non si possono scrivere insieme in EDF+: nessun blocco di secondi interi (fino a un minuto) contiene letture intere di ciascuna.</source>
        <translation>Recordings at %1 readings per second cannot be written together in EDF+: no data record of whole seconds (up to a minute) holds whole readings of each.</translation>
    </message>
</context>
<context>
    <name>zelvane::BrowserAccessWindow</name>
    <message>
        <source>Accesso dal browser</source>
        <translation>Browser access</translation>
    </message>
    <message>
        <source>Mostra le piante e le registrazioni in un browser</source>
        <translation>Show the plants and the recordings in a browser</translation>
    </message>
    <message>
        <source>Solo questo computer</source>
        <translation>This computer only</translation>
    </message>
    <message>
        <source>La rete locale (con il token)</source>
        <translation>The local network (with the token)</translation>
    </message>
    <message>
        <source>tutti gli indirizzi</source>
        <translation>every address</translation>
    </message>
    <message>
        <source>Indirizzo</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>Porta</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Cartella delle registrazioni</source>
        <translation>Recordings folder</translation>
    </message>
    <message>
        <source>Nuovo token</source>
        <translation>New token</translation>
    </message>
    <message>
        <source>Copia</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Collegamento</source>
        <translation>Link</translation>
    </message>
    <message>
        <source>Il token è già stato mostrato; &quot;Nuovo token&quot; ne crea uno nuovo e revoca il vecchio.</source>
        <translation>The token has been shown already; &quot;New token&quot; makes a new one and revokes the old one.</translation>
    </message>
    <message>
        <source>%1 non è un indirizzo IP</source>
        <translation>%1 is not an IP address</translation>
    </message>
</context>
<context>
    <name>zelvane::BrowserOutlet</name>
    <message>
        <source>Accesso dal browser...</source>
        <translation>Browser access...</translation>
    </message>
    <message>
        <source>Spento</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>In ascolto su %1</source>
        <translation>Listening on %1</translation>
    </message>
    <message>
        <source>Il browser non può collegarsi: %1</source>
        <translation>The browser cannot connect: %1</translation>
    </message>
</context>
<context>
    <name>zelvane::ColoursFile</name>
    <message>
        <source>Impossibile salvare i colori: </source>
        <translation>Could not save the colours: </translation>
    </message>
</context>
<context>
    <name>zelvane::Conversion</name>
    <message>
        <source>Impossibile scrivere il file %1: oltre 4 GB non è un file WAV</source>
        <translation>Could not write the file %1: beyond 4 GB it is no longer a WAV file</translation>
    </message>
    <message>
        <source>Impossibile aprire il file %1: non è un file normale</source>
        <translation>Could not open the file %1: it is not a regular file</translation>
    </message>
    <message>
        <source>Nessuna conversione in corso</source>
        <translation>No conversion is running</translation>
    </message>
    <message>
        <source>Impossibile leggere il record %1 del file %2</source>
        <translation>Could not read record %1 of the file %2</translation>
    </message>
    <message>
        <source>Impossibile convertire il file %1: la registrazione è ancora in corso. Convertirla dopo averla fermata.</source>
        <translation>Could not convert the file %1: it is still being recorded. Convert it once the recording has stopped.</translation>
    </message>
</context>
<context>
    <name>zelvane::ConvertWindow</name>
    <message>
        <source>Zelvane - conversione registrazione in file WAV</source>
        <translation>Zelvane - convert a recording to WAV files</translation>
    </message>
    <message>
        <source>Hz</source>
        <translation>Hz</translation>
    </message>
    <message>
        <source>Channel</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>Mono</source>
        <translation>Mono</translation>
    </message>
    <message>
        <source>Stereo</source>
        <translation>Stereo</translation>
    </message>
    <message>
        <source>Bits</source>
        <translation>Bits</translation>
    </message>
    <message>
        <source>Converti registrazione in file WAV</source>
        <translation>Convert a recording to WAV files</translation>
    </message>
    <message>
        <source>Esci</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Text files (*.TXT)|*.txt</source>
        <translation>Text files (*.TXT)|*.txt</translation>
    </message>
    <message>
        <source>Zelvane - attendere elaborazione in corso</source>
        <translation>Zelvane - please wait, working</translation>
    </message>
</context>
<context>
    <name>zelvane::Database</name>
    <message>
        <source>Impossibile creare la cartella %1 per il database %2.</source>
        <translation>Could not create the folder %1 for the database %2.</translation>
    </message>
    <message>
        <source>Impossibile creare il database %1: %2</source>
        <translation>Could not create the database %1: %2</translation>
    </message>
    <message>
        <source>Impossibile creare il database %1.</source>
        <translation>Could not create the database %1.</translation>
    </message>
    <message>
        <source>Il database %1 non è leggibile: %2</source>
        <translation>The database %1 cannot be read: %2</translation>
    </message>
    <message>
        <source>Impossibile aggiornare il database %1: %2</source>
        <translation>Could not update the database %1: %2</translation>
    </message>
    <message>
        <source>Errore nel database %1: %2</source>
        <translation>Error in the database %1: %2</translation>
    </message>
</context>
<context>
    <name>zelvane::EdfExport</name>
    <message>
        <source>Impossibile preparare l&apos;intestazione EDF+ del file %1.</source>
        <translation>Could not prepare the EDF+ header of the file %1.</translation>
    </message>
    <message>
        <source>Impossibile scrivere le annotazioni nel file %1.</source>
        <translation>Could not write the annotations into the file %1.</translation>
    </message>
    <message>
        <source>Una registrazione a %1 letture al secondo non si può scrivere in EDF+: la durata dei suoi blocchi non sarebbe esatta.</source>
        <translation>A recording at %1 readings per second cannot be written as EDF+: the length of its data records would not be exact.</translation>
    </message>
    <message>
        <source>La registrazione comincia nel %1: EDF+ ammette solo date dal 1985 al 2084.</source>
        <translation>The recording begins in %1: EDF+ only allows dates from 1985 to 2084.</translation>
    </message>
    <message>
        <source>Il file EDF+ %1 può contenere al massimo %2 annotazioni, ne servirebbero %3: troppi eventi (alzare la soglia o la durata minima).</source>
        <translation>The EDF+ file %1 can hold at most %2 annotations, %3 would be needed: too many events (raise the threshold or the minimum duration).</translation>
    </message>
</context>
<context>
    <name>zelvane::EventTableModel</name>
    <message>
        <source>Canale</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>Inizio</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Fine</source>
        <translation>End</translation>
    </message>
    <message>
        <source>Durata</source>
        <translation>Duration</translation>
    </message>
    <message>
        <source>Estremo</source>
        <translation>Extreme</translation>
    </message>
    <message>
        <source>Segno</source>
        <translation>Sign</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Record</translation>
    </message>
</context>
<context>
    <name>zelvane::EventsWindow</name>
    <message>
        <source>Zelvane - Eventi</source>
        <translation>Zelvane - Events</translation>
    </message>
    <message>
        <source>increspatura</source>
        <translation>ripples</translation>
    </message>
    <message>
        <source>marea</source>
        <translation>tide</translation>
    </message>
    <message>
        <source>quadretti</source>
        <translation>squares</translation>
    </message>
    <message>
        <source>volt</source>
        <translation>volts</translation>
    </message>
    <message>
        <source>Cerca eventi</source>
        <translation>Find events</translation>
    </message>
    <message>
        <source>Salva CSV...</source>
        <translation>Save CSV...</translation>
    </message>
    <message>
        <source>Esporta EDF+ con eventi...</source>
        <translation>Export EDF+ with events...</translation>
    </message>
    <message>
        <source>doppio clic: riproduci la registrazione da questo evento</source>
        <translation>double-click: play the recording from this event</translation>
    </message>
    <message>
        <source>Canale</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>Soglia oltre</source>
        <translation>Threshold beyond</translation>
    </message>
    <message>
        <source>Durata minima (secondi)</source>
        <translation>Minimum duration (seconds)</translation>
    </message>
    <message>
        <source>Unisci se distanti al più (secondi)</source>
        <translation>Join if at most this far apart (seconds)</translation>
    </message>
    <message>
        <source>Nessun evento da esportare: cercare prima gli eventi.</source>
        <translation>No events to export: find the events first.</translation>
    </message>
    <message>
        <source>Nessuna registrazione scelta.</source>
        <translation>No recording chosen.</translation>
    </message>
    <message>
        <source>Registrazione: %1</source>
        <translation>Recording: %1</translation>
    </message>
    <message>
        <source>La soglia in quadretti deve essere un numero intero da 0 a 4.</source>
        <translation>The threshold in squares must be a whole number from 0 to 4.</translation>
    </message>
    <message>
        <source>La soglia in volt deve essere un numero da 0 a meno di %1.</source>
        <translation>The threshold in volts must be a number from 0 to less than %1.</translation>
    </message>
    <message>
        <source>La durata minima e la distanza per unire gli eventi sono numeri di secondi, 0 o più.</source>
        <translation>The minimum duration and the distance for joining events are numbers of seconds, 0 or more.</translation>
    </message>
    <message>
        <source>Nessuna registrazione scelta: aprire prima un file.</source>
        <translation>No recording chosen: open a file first.</translation>
    </message>
    <message>
        <source>1 evento</source>
        <translation>1 event</translation>
    </message>
    <message>
        <source>%1 eventi</source>
        <translation>%1 events</translation>
    </message>
    <message>
        <source> (elencati solo i primi: alzare la soglia)</source>
        <translation> (only the first are listed: raise the threshold)</translation>
    </message>
    <message>
        <source> - attenzione: %1</source>
        <translation> - warning: %1</translation>
    </message>
    <message>
        <source>Nessun evento da salvare: cercare prima gli eventi.</source>
        <translation>No events to save: find the events first.</translation>
    </message>
    <message>
        <source>File CSV (*.csv)|*.csv</source>
        <translation>CSV files (*.csv)|*.csv</translation>
    </message>
    <message>
        <source>Il file degli eventi non può avere il nome della registrazione.</source>
        <translation>The events file cannot have the recording&apos;s name.</translation>
    </message>
    <message>
        <source>Eventi salvati: %1</source>
        <translation>Events saved: %1</translation>
    </message>
    <message>
        <source>Apri...</source>
        <translation>Open...</translation>
    </message>
    <message>
        <source>cerca gli eventi di un&apos;altra registrazione; quella corrente resta la stessa</source>
        <translation>finds the events of another recording; the current one stays as it is</translation>
    </message>
    <message>
        <source>doppio clic: riproduci la registrazione da questo punto</source>
        <translation>double click: play the recording from this point</translation>
    </message>
    <message>
        <source>Registro: %1</source>
        <translation>Ledger: %1</translation>
    </message>
    <message>
        <source>Nessun registro accanto alla registrazione: perdite, stalli e luce non sono noti.</source>
        <translation>No ledger beside the recording: losses, stalls and light are not known.</translation>
    </message>
    <message>
        <source>Dal registro: perdite %1, letture perse %2, stalli %3, passaggi di luce %4.</source>
        <translation>From the ledger: losses %1, readings lost %2, stalls %3, light steps %4.</translation>
    </message>
    <message>
        <source> Alcune letture perse non sono contate.</source>
        <translation> Some lost readings are not counted.</translation>
    </message>
    <message>
        <source> Registro letto fino alla riga %1.</source>
        <translation> Ledger read up to line %1.</translation>
    </message>
</context>
<context>
    <name>zelvane::FileIO</name>
    <message>
        <source>disco pieno</source>
        <translation>disk full</translation>
    </message>
    <message>
        <source>spazio disco dell&apos;utente esaurito (quota)</source>
        <translation>the user&apos;s disk space is used up (quota)</translation>
    </message>
    <message>
        <source>permesso negato</source>
        <translation>permission denied</translation>
    </message>
    <message>
        <source>file system di sola lettura</source>
        <translation>read-only file system</translation>
    </message>
    <message>
        <source>file troppo grande (limite di dimensione dei file)</source>
        <translation>file too large (file size limit)</translation>
    </message>
    <message>
        <source>dispositivo rimosso o non disponibile</source>
        <translation>device removed or not available</translation>
    </message>
    <message>
        <source>errore del dispositivo (forse è stato rimosso)</source>
        <translation>device error (perhaps it was removed)</translation>
    </message>
    <message>
        <source>file o cartella inesistente</source>
        <translation>no such file or folder</translation>
    </message>
    <message>
        <source>una parte del percorso non è una cartella</source>
        <translation>part of the path is not a folder</translation>
    </message>
    <message>
        <source>è una cartella</source>
        <translation>it is a folder</translation>
    </message>
    <message>
        <source>il file esiste già</source>
        <translation>the file exists already</translation>
    </message>
    <message>
        <source>nome del file troppo lungo</source>
        <translation>file name too long</translation>
    </message>
    <message>
        <source>troppi file aperti</source>
        <translation>too many open files</translation>
    </message>
    <message>
        <source>file in uso</source>
        <translation>file in use</translation>
    </message>
    <message>
        <source>file di rete non più disponibile</source>
        <translation>network file no longer available</translation>
    </message>
    <message>
        <source>nome o operazione non validi per questo file system</source>
        <translation>name or operation not valid on this file system</translation>
    </message>
    <message>
        <source>errore sconosciuto</source>
        <translation>unknown error</translation>
    </message>
    <message>
        <source>errore di sistema n. %1</source>
        <translation>system error no. %1</translation>
    </message>
    <message>
        <source>creare</source>
        <translation>create</translation>
    </message>
    <message>
        <source>scrivere</source>
        <translation>write</translation>
    </message>
    <message>
        <source>Impossibile %1 il file %2: %3</source>
        <translation>Could not %1 the file %2: %3</translation>
    </message>
    <message>
        <source>è una cartella, non un file</source>
        <translation>it is a folder, not a file</translation>
    </message>
    <message>
        <source>è una pipe (FIFO), non un file</source>
        <translation>it is a pipe (FIFO), not a file</translation>
    </message>
    <message>
        <source>è un socket, non un file</source>
        <translation>it is a socket, not a file</translation>
    </message>
    <message>
        <source>è un dispositivo, non un file</source>
        <translation>it is a device, not a file</translation>
    </message>
    <message>
        <source>non è un file regolare</source>
        <translation>it is not a regular file</translation>
    </message>
    <message>
        <source>il file non esiste</source>
        <translation>the file does not exist</translation>
    </message>
    <message>
        <source>il file si trova su un altro disco o file system</source>
        <translation>the file is on another disk or file system</translation>
    </message>
    <message>
        <source>troppi collegamenti simbolici nel percorso</source>
        <translation>too many symbolic links in the path</translation>
    </message>
    <message>
        <source>operazione non ammessa da questo file system</source>
        <translation>operation not supported by this file system</translation>
    </message>
    <message>
        <source>nessun blocco disponibile per il file</source>
        <translation>no lock available for the file</translation>
    </message>
    <message>
        <source>tempo di attesa scaduto</source>
        <translation>timed out</translation>
    </message>
    <message>
        <source>risorsa temporaneamente non disponibile</source>
        <translation>resource temporarily unavailable</translation>
    </message>
    <message>
        <source>memoria insufficiente</source>
        <translation>out of memory</translation>
    </message>
    <message>
        <source>è in corso una registrazione o una scrittura di questo file</source>
        <translation>this file is being recorded or written</translation>
    </message>
</context>
<context>
    <name>zelvane::FindTime</name>
    <message>
        <source>il record %1 non ha una data e un&apos;ora valide</source>
        <translation>record %1 has no valid date and time</translation>
    </message>
</context>
<context>
    <name>zelvane::FrequencyPlotWindow</name>
    <message>
        <source>Frequency Analyser</source>
        <translation>Frequency Analyser</translation>
    </message>
    <message>
        <source>Hz</source>
        <translation>Hz</translation>
    </message>
    <message>
        <source>Octave: %1</source>
        <translation>Octave: %1</translation>
    </message>
    <message>
        <source>Frequency Analysis</source>
        <translation>Frequency Analysis</translation>
    </message>
</context>
<context>
    <name>zelvane::KnobsWindow</name>
    <message>
        <source>Regolazione manopole</source>
        <translation>Knob settings</translation>
    </message>
    <message>
        <source>Salva</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Esci</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>zelvane::Language</name>
    <message>
        <source>Impossibile salvare la scelta della lingua in %1.</source>
        <translation>Could not save the choice of language in %1.</translation>
    </message>
    <message>
        <source>Impossibile salvare la scelta della lingua in %1: %2.</source>
        <translation>Could not save the choice of language in %1: %2.</translation>
    </message>
</context>
<context>
    <name>zelvane::LedgerEventTableModel</name>
    <message>
        <source>luce accesa: %1 → %2 lx</source>
        <translation>light on: %1 → %2 lx</translation>
    </message>
    <message>
        <source>luce spenta: %1 → %2 lx</source>
        <translation>light off: %1 → %2 lx</translation>
    </message>
    <message>
        <source>Ora</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Evento</source>
        <translation>Event</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Record</translation>
    </message>
</context>
<context>
    <name>zelvane::LiveSession</name>
    <message>
        <source>Vuoi attivare la registrazione? (lunghezza max nome file è di 45 caratteri) </source>
        <translation>Do you want to record? (a file name may be at most 45 characters long) </translation>
    </message>
    <message>
        <source>Il registratore invia %1 letture al secondo invece delle %2 impostate: i tempi della registrazione seguono le %2 impostate.</source>
        <translation>The recorder sends %1 readings a second instead of the %2 set: the recording&apos;s times follow the %2 set.</translation>
    </message>
    <message>
        <source>Salti nella numerazione delle letture del registratore: %1%2; letture non arrivate: %3.</source>
        <translation>Jumps in the numbering of the recorder&apos;s readings: %1%2; readings that never came: %3.</translation>
    </message>
</context>
<context>
    <name>zelvane::MainWindow</name>
    <message>
        <source>Vuoi reimpostare i valori iniziali?</source>
        <translation>Do you want to restore the starting values?</translation>
    </message>
    <message>
        <source>REC on</source>
        <translation>REC on</translation>
    </message>
    <message>
        <source>REC off</source>
        <translation>REC off</translation>
    </message>
    <message>
        <source>Un&apos;esportazione è già in corso: attendere che finisca.</source>
        <translation>An export is already running: wait until it finishes.</translation>
    </message>
    <message>
        <source>Text files (*.TXT)|*.txt</source>
        <translation>Text files (*.TXT)|*.txt</translation>
    </message>
    <message>
        <source>File EDF+ (*.edf)|*.edf</source>
        <translation>EDF+ files (*.edf)|*.edf</translation>
    </message>
    <message>
        <source>File CSV (*.csv)|*.csv</source>
        <translation>CSV files (*.csv)|*.csv</translation>
    </message>
    <message>
        <source>Esportazione di %1 in corso...</source>
        <translation>Exporting %1...</translation>
    </message>
    <message>
        <source>Annulla</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Esportazione completata: %1
%2 record, %3 letture per canale.</source>
        <translation>Export complete: %1
%2 records, %3 readings per channel.</translation>
    </message>
    <message>
        <source>
Pause nella registrazione: %1.</source>
        <translation>
Pauses in the recording: %1.</translation>
    </message>
    <message>
        <source>
Attenzione: %1.</source>
        <translation>
Warning: %1.</translation>
    </message>
    <message>
        <source>La lingua scelta sarà usata dal prossimo avvio di Zelvane.</source>
        <translation>The chosen language will be used from the next start of Zelvane.</translation>
    </message>
    <message>
        <source>File</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Reimposta valori di partenza</source>
        <translation>Restore starting values</translation>
    </message>
    <message>
        <source>Controlla aggiornamenti automatico</source>
        <translation>Check for updates now</translation>
    </message>
    <message>
        <source>Controlla aggiornamenti manuale</source>
        <translation>Open the download page</translation>
    </message>
    <message>
        <source>Esporta CSV...</source>
        <translation>Export CSV...</translation>
    </message>
    <message>
        <source>Esporta EDF+...</source>
        <translation>Export EDF+...</translation>
    </message>
    <message>
        <source>Strumenti</source>
        <translation>Tools</translation>
    </message>
    <message>
        <source>Fourier (di prova)</source>
        <translation>Fourier (test)</translation>
    </message>
    <message>
        <source>Imposta Regolazioni</source>
        <translation>Knob settings</translation>
    </message>
    <message>
        <source>Leggi file registrazione</source>
        <translation>View recording file</translation>
    </message>
    <message>
        <source>Elimina tutti i mark</source>
        <translation>Delete all marks</translation>
    </message>
    <message>
        <source>Esporta note e mark</source>
        <translation>Export notes and marks</translation>
    </message>
    <message>
        <source>Converti in formato WAV</source>
        <translation>Convert to WAV</translation>
    </message>
    <message>
        <source>Imposta colori grafico</source>
        <translation>Set chart colours</translation>
    </message>
    <message>
        <source>colore Increspatura</source>
        <translation>Ripple colour</translation>
    </message>
    <message>
        <source>colore marea</source>
        <translation>Tide colour</translation>
    </message>
    <message>
        <source>Analizzatore WAV</source>
        <translation>WAV Analyser</translation>
    </message>
    <message>
        <source>Registratore...</source>
        <translation>Recorder...</translation>
    </message>
    <message>
        <source>Lingua</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Come il sistema</source>
        <translation>Same as the system</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Fine</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>Visualizza marea su grafico separato</source>
        <translation>Show the tide on a separate chart</translation>
    </message>
    <message>
        <source>mostra Schedulazione</source>
        <translation>Show scheduler</translation>
    </message>
    <message>
        <source>Canali attivi </source>
        <translation>Active channels </translation>
    </message>
    <message>
        <source>increspature</source>
        <translation>ripples</translation>
    </message>
    <message>
        <source>increspature su canale1</source>
        <translation>ripples on channel 1</translation>
    </message>
    <message>
        <source>marea</source>
        <translation>tide</translation>
    </message>
    <message>
        <source>marea su canale 2</source>
        <translation>tide on channel 2</translation>
    </message>
    <message>
        <source>n° record</source>
        <translation>record no.</translation>
    </message>
    <message>
        <source>Ora inizio          -      Ora attuale</source>
        <translation>Start time      -      Now</translation>
    </message>
    <message>
        <source>Tempo trascorso </source>
        <translation>Elapsed time </translation>
    </message>
    <message>
        <source>Avvio registrazione</source>
        <translation>Start recording</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Lettura registrazione </source>
        <translation>Recording playback </translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>&lt;  Indietro</source>
        <translation>&lt;  Back</translation>
    </message>
    <message>
        <source>Avanti  &gt;</source>
        <translation>Forward  &gt;</translation>
    </message>
    <message>
        <source>mark</source>
        <translation>mark</translation>
    </message>
    <message>
        <source>&lt; Mark</source>
        <translation>&lt; Mark</translation>
    </message>
    <message>
        <source> Mark &gt;</source>
        <translation> Mark &gt;</translation>
    </message>
    <message>
        <source>Vai a</source>
        <translation>Go to</translation>
    </message>
    <message>
        <source>salta al primo record registrato alla data e ora scritte accanto o dopo</source>
        <translation>jumps to the first record recorded at or after the date and time written beside it</translation>
    </message>
    <message>
        <source>gg/mm/aaaa hh:mm:ss</source>
        <translation>dd/mm/yyyy hh:mm:ss</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Notes</translation>
    </message>
    <message>
        <source>Lista mark</source>
        <translation>List marks</translation>
    </message>
    <message>
        <source>attiva/disattiva la visualizzazione delle note inserite sui mark </source>
        <translation>shows or hides the comments on the marks </translation>
    </message>
    <message>
        <source>Picchi increspature</source>
        <translation>Ripple peaks</translation>
    </message>
    <message>
        <source>attiva trig</source>
        <translation>trigger on</translation>
    </message>
    <message>
        <source>attivando il trig viene segnalato sul grafico quando c&apos;è un picco pari al numero di quadretti selezionato nella lista di sotto</source>
        <translation>with the trigger on, the chart shows in orange each peak beyond the number of squares chosen in the list below</translation>
    </message>
    <message>
        <source>cerca picchi &gt; n° di quadretti</source>
        <translation>find peaks &gt; no. of squares</translation>
    </message>
    <message>
        <source>è il numero di quadretti su cui si vuole cercare o attivare il trig per avere le segnalazioni </source>
        <translation>the number of squares a peak must go beyond to be found or to trigger </translation>
    </message>
    <message>
        <source>Cerca &gt;</source>
        <translation>Find &gt;</translation>
    </message>
    <message>
        <source>cerca nella registrazione dei picchi del numero di quadretti selezionato</source>
        <translation>searches the rest of the recording for a peak beyond the chosen number of squares</translation>
    </message>
    <message>
        <source> Frequenza</source>
        <translation> Time base</translation>
    </message>
    <message>
        <source>out</source>
        <translation>out</translation>
    </message>
    <message>
        <source>in</source>
        <translation>in</translation>
    </message>
    <message>
        <source>Velocità </source>
        <translation>Speed </translation>
    </message>
    <message>
        <source>Schedulatore</source>
        <translation>Scheduler</translation>
    </message>
    <message>
        <source>Inizio alle:      ore</source>
        <translation>Start at:      hours</translation>
    </message>
    <message>
        <source>min.</source>
        <translation>min.</translation>
    </message>
    <message>
        <source>Durata ciclo: ore</source>
        <translation>Cycle length: hours</translation>
    </message>
    <message>
        <source>Intervallo schedulazione</source>
        <translation>Repeat every</translation>
    </message>
    <message>
        <source>ore   (se ogni 24 ore esegue 1 volta al giorno tutti i giorni)</source>
        <translation>hours   (every 24 hours records once a day, every day)</translation>
    </message>
    <message>
        <source>Registratore: %1</source>
        <translation>Recorder: %1</translation>
    </message>
    <message>
        <source> (non risponde)</source>
        <translation> (not responding)</translation>
    </message>
    <message>
        <source>Ferma la sessione prima di cambiare registratore.</source>
        <translation>Stop the session before changing the recorder.</translation>
    </message>
    <message>
        <source>Wave Files (*.wav)|*.wav</source>
        <translation>Wave Files (*.wav)|*.wav</translation>
    </message>
    <message>
        <source>premi click per andare in Pausa</source>
        <translation>click to pause</translation>
    </message>
    <message>
        <source>Panoramica della registrazione</source>
        <translation>Recording overview</translation>
    </message>
    <message>
        <source>Eventi</source>
        <translation>Events</translation>
    </message>
    <message>
        <source>Non disponibile mentre una sessione è in corso</source>
        <translation>Not available while a session is running</translation>
    </message>
    <message>
        <source>La lingua scelta è stata salvata, ma la variabile d&apos;ambiente ZELVANE_LANG=%1 ha la precedenza: sarà usata dal primo avvio di Zelvane senza di essa.</source>
        <translation>The chosen language has been saved, but the environment variable ZELVANE_LANG=%1 comes first: the choice will be used from the first start of Zelvane without it.</translation>
    </message>
    <message>
        <source>Non è stato possibile aprire un browser. Per scaricare Zelvane aprire questo indirizzo:</source>
        <translation>No browser could be opened. To download Zelvane, open this address:</translation>
    </message>
    <message>
        <source>Nessun dato da %1 s</source>
        <translation>No data for %1 s</translation>
    </message>
    <message>
        <source>ultimi valori dell&apos;ambiente della pianta: temperatura (T), umidità relativa (H), luce (L); (?) segna un valore fuori misura</source>
        <translation>latest values of the plant&apos;s surroundings: temperature (T), relative humidity (H), light (L); (?) marks a value out of range</translation>
    </message>
    <message>
        <source>Esportazione di %1 registrazioni in corso...</source>
        <translation>Exporting %1 recordings...</translation>
    </message>
    <message>
        <source>Esportazione completata: %1
%2 righe su un solo asse dei tempi, una ogni %3 ms.</source>
        <translation>Export complete: %1
%2 rows on one time axis, one every %3 ms.</translation>
    </message>
    <message>
        <source>%1 (%2): allineata con il registro (%3 letture)</source>
        <translation>%1 (%2): aligned by its ledger (%3 readings)</translation>
    </message>
    <message>
        <source>%1 (%2): senza registro, allineata con i soli timbri al secondo (%3 letture)</source>
        <translation>%1 (%2): no ledger, aligned by its whole-second stamps only (%3 readings)</translation>
    </message>
    <message>
        <source>, %1 senza una riga propria</source>
        <translation>, %1 without a row of their own</translation>
    </message>
    <message>
        <source>Registratori...</source>
        <translation>Recorders...</translation>
    </message>
    <message>
        <source>Ferma le sessioni prima di cambiare i registratori.</source>
        <translation>Stop the sessions before changing the recorders.</translation>
    </message>
    <message>
        <source>Registratori: %1</source>
        <translation>Recorders: %1</translation>
    </message>
    <message>
        <source>Esportazione completata: %1
%2 blocchi di dati da %3 s su un solo asse dei tempi.</source>
        <translation>Export complete: %1
%2 data records of %3 s on one time axis.</translation>
    </message>
    <message>
        <source>È in uso l&apos;elenco dei registratori: cambiali in Strumenti › Registratori...</source>
        <translation>The list of recorders is in use: change them in Tools › Recorders...</translation>
    </message>
</context>
<context>
    <name>zelvane::MarkCommands</name>
    <message>
        <source>Vuoi eliminare tutti i mark dal file di registrazione: </source>
        <translation>Do you want to delete all marks of the recording file: </translation>
    </message>
    <message>
        <source>Tutti i marker sono stati eliminati dal file di registrazione: </source>
        <translation>All marks have been deleted from the recording file: </translation>
    </message>
    <message>
        <source>n° Record </source>
        <translation>Record no. </translation>
    </message>
    <message>
        <source> alle </source>
        <translation> at </translation>
    </message>
</context>
<context>
    <name>zelvane::MarkComment</name>
    <message>
        <source>Impossibile leggere il mark: </source>
        <translation>Could not read the mark: </translation>
    </message>
    <message>
        <source>Non è stato nessun inserito mark in questo punto della registrazione - n° Record=</source>
        <translation>No mark has been set at this point of the recording - record no.=</translation>
    </message>
    <message>
        <source>n° record=</source>
        <translation>record no.=</translation>
    </message>
    <message>
        <source>è stato inserito un mark, ma senza nessun commento. Inserire un commento...</source>
        <translation>a mark has been set, but without a comment. Write a comment...</translation>
    </message>
    <message>
        <source>Impossibile leggere i mark: </source>
        <translation>Could not read the marks: </translation>
    </message>
    <message>
        <source>Il commento non è stato salvato: </source>
        <translation>The comment was not saved: </translation>
    </message>
    <message>
        <source>Il mark non è stato eliminato: </source>
        <translation>The mark was not deleted: </translation>
    </message>
    <message>
        <source>Il mark sul file:</source>
        <translation>The mark on the file:</translation>
    </message>
    <message>
        <source> N° record=</source>
        <translation> record no.=</translation>
    </message>
    <message>
        <source> non è stato trovato, eliminazione non riuscita</source>
        <translation> was not found; nothing was deleted</translation>
    </message>
    <message>
        <source>Mark su record n°</source>
        <translation>The mark on record no. </translation>
    </message>
    <message>
        <source> è stato elinimanato</source>
        <translation> has been deleted</translation>
    </message>
</context>
<context>
    <name>zelvane::MarkCommentWindow</name>
    <message>
        <source>Commento su mark</source>
        <translation>Comment on mark</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>Lista tutti i mark</source>
        <translation>List all marks</translation>
    </message>
    <message>
        <source>Elimina</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Salva</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Esci</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>zelvane::MqttOutlet</name>
    <message>
        <source>MQTT...</source>
        <translation>MQTT...</translation>
    </message>
    <message>
        <source>MQTT: collegato a %1</source>
        <translation>MQTT: connected to %1</translation>
    </message>
    <message>
        <source>MQTT: connessione a %1…</source>
        <translation>MQTT: connecting to %1…</translation>
    </message>
    <message>
        <source>MQTT: %1 (nuovo tentativo tra poco)</source>
        <translation>MQTT: %1 (trying again shortly)</translation>
    </message>
    <message>
        <source>MQTT: fermo</source>
        <translation>MQTT: stopped</translation>
    </message>
    <message>
        <source>MQTT: %1</source>
        <translation>MQTT: %1</translation>
    </message>
</context>
<context>
    <name>zelvane::MqttWindow</name>
    <message>
        <source>MQTT</source>
        <translation>MQTT</translation>
    </message>
    <message>
        <source>Pubblica le sessioni sul broker MQTT</source>
        <translation>Publish the sessions to the MQTT broker</translation>
    </message>
    <message>
        <source>Indirizzo</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>quelli del sistema</source>
        <translation>the system&apos;s</translation>
    </message>
    <message>
        <source>File dei certificati (CA)</source>
        <translation>Certificate file (CA)</translation>
    </message>
    <message>
        <source>Prefisso dei topic</source>
        <translation>Topic prefix</translation>
    </message>
    <message>
        <source>Protocollo</source>
        <translation>Protocol</translation>
    </message>
    <message>
        <source>Keepalive</source>
        <translation>Keepalive</translation>
    </message>
    <message>
        <source>Messaggi in coda al massimo</source>
        <translation>Most messages queued</translation>
    </message>
    <message>
        <source>Home Assistant discovery</source>
        <translation>Home Assistant discovery</translation>
    </message>
    <message>
        <source>Prova</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>Il broker ha ricevuto il messaggio di prova.</source>
        <translation>The broker received the test message.</translation>
    </message>
    <message>
        <source>Connessione a %1…</source>
        <translation>Connecting to %1…</translation>
    </message>
</context>
<context>
    <name>zelvane::MultimediaWavePlayer</name>
    <message>
        <source>Impossibile aprire il file %1</source>
        <translation>Could not open the file %1</translation>
    </message>
</context>
<context>
    <name>zelvane::NotesExport</name>
    <message>
        <source>Il file di registrazione %1 non esiste: scegliere un file esistente.</source>
        <translation>The recording file %1 does not exist: choose an existing file.</translation>
    </message>
    <message>
        <source>%1 non è un file di registrazione.</source>
        <translation>%1 is not a recording file.</translation>
    </message>
    <message>
        <source>Il file di registrazione %1 non si può leggere.</source>
        <translation>The recording file %1 cannot be read.</translation>
    </message>
    <message>
        <source>Il file %1 è troppo corto per essere una registrazione: manca l&apos;intestazione.</source>
        <translation>The file %1 is too short to be a recording: the header is missing.</translation>
    </message>
</context>
<context>
    <name>zelvane::NotesWindow</name>
    <message>
        <source>Zelvane - Note su registrazione</source>
        <translation>Zelvane - Notes on the recording</translation>
    </message>
    <message>
        <source>Salva</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Esci</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>zelvane::OverviewStrip</name>
    <message>
        <source>clic: vai a quel punto della registrazione; rotella: ingrandisci o riduci</source>
        <translation>click: go to that point of the recording; wheel: zoom in or out</translation>
    </message>
    <message>
        <source>... e altri %1</source>
        <translation>... and %1 more</translation>
    </message>
</context>
<context>
    <name>zelvane::OverviewWindow</name>
    <message>
        <source>Zelvane - Panoramica</source>
        <translation>Zelvane - Overview</translation>
    </message>
    <message>
        <source>Tutta la registrazione</source>
        <translation>Whole recording</translation>
    </message>
    <message>
        <source>La registrazione non contiene ancora letture.</source>
        <translation>The recording holds no readings yet.</translation>
    </message>
    <message>
        <source>Dal %1 al %2  -  record %3 - %4 di %5</source>
        <translation>From %1 to %2  -  record %3 - %4 of %5</translation>
    </message>
    <message>
        <source>  -  pause: %1</source>
        <translation>  -  pauses: %1</translation>
    </message>
    <message>
        <source>Apri...</source>
        <translation>Open...</translation>
    </message>
    <message>
        <source>mostra un&apos;altra registrazione; quella corrente resta la stessa</source>
        <translation>shows another recording; the current one stays as it is</translation>
    </message>
    <message>
        <source>1 lettura persa</source>
        <translation>1 reading lost</translation>
    </message>
    <message>
        <source>%1 letture perse</source>
        <translation>%1 readings lost</translation>
    </message>
    <message>
        <source> e altre non contate</source>
        <translation> and others not counted</translation>
    </message>
    <message>
        <source>&lt;span style=&quot;color:%1&quot;&gt;&amp;#9632;&lt;/span&gt; perdite: %2 (%3)</source>
        <translation>&lt;span style=&quot;color:%1&quot;&gt;&amp;#9632;&lt;/span&gt; losses: %2 (%3)</translation>
    </message>
    <message>
        <source>registro letto fino alla riga %1</source>
        <translation>ledger read up to line %1</translation>
    </message>
    <message>
        <source>&lt;span style=&quot;color:%1&quot;&gt;&amp;#9660;&lt;/span&gt; stalli della lettura: %2</source>
        <translation>&lt;span style=&quot;color:%1&quot;&gt;&amp;#9660;&lt;/span&gt; reading stalls: %2</translation>
    </message>
</context>
<context>
    <name>zelvane::Playback</name>
    <message>
        <source>nessun file è stato già mandato in play, selezionare prima un file tramite il tasto play</source>
        <translation>no file has been played yet: first choose a file with the Play button</translation>
    </message>
    <message>
        <source>Il file %1 non contiene nemmeno il record di intestazione: non è una registrazione.</source>
        <translation>The file %1 does not even hold the header record: it is not a recording.</translation>
    </message>
    <message>
        <source>Impossibile leggere il record 1 del file %1.</source>
        <translation>Could not read record 1 of the file %1.</translation>
    </message>
    <message>
        <source>Nome del file:</source>
        <translation>File name: </translation>
    </message>
    <message>
        <source>data e ora creazione file: </source>
        <translation>file created on: </translation>
    </message>
    <message>
        <source>commento: </source>
        <translation>comment: </translation>
    </message>
    <message>
        <source>Impossibile leggere il record %1 del file %2.</source>
        <translation>Could not read record %1 of the file %2.</translation>
    </message>
    <message>
        <source>Impossibile leggere il record %1 del file %2: il file è stato tolto o accorciato.</source>
        <translation>Could not read record %1 of the file %2: the file was removed or shortened.</translation>
    </message>
    <message>
        <source>Fine della lettura</source>
        <translation>End of playback</translation>
    </message>
    <message>
        <source>Data e ora non valide: scrivere gg/mm/aaaa hh:mm:ss, per esempio 11/12/2026 10:15:30</source>
        <translation>Not a valid date and time: write dd/mm/yyyy hh:mm:ss, for example 11/12/2026 10:15:30</translation>
    </message>
    <message>
        <source>Nessun record della registrazione arriva alle %1: la registrazione finisce prima.</source>
        <translation>No record of the recording reaches %1: the recording ends earlier.</translation>
    </message>
    <message>
        <source>Il file %1 è danneggiato: %2.</source>
        <translation>The file %1 is damaged: %2.</translation>
    </message>
    <message>
        <source>Nessun picco oltre %1 quadretti fino alla fine della registrazione.</source>
        <translation>No peak beyond %1 squares up to the end of the recording.</translation>
    </message>
</context>
<context>
    <name>zelvane::RecordWriter</name>
    <message>
        <source>Impossibile creare il file %1: %2</source>
        <translation>Could not create the file %1: %2</translation>
    </message>
    <message>
        <source>Impossibile scrivere il file %1: il file non è aperto</source>
        <translation>Could not write the file %1: the file is not open</translation>
    </message>
</context>
<context>
    <name>zelvane::RecorderChoice</name>
    <message>
        <source>Simulato</source>
        <translation>Simulated</translation>
    </message>
    <message>
        <source>%1 a %2 baud</source>
        <translation>%1 at %2 baud</translation>
    </message>
    <message>
        <source>Il file %1 non si legge: si usa il registratore simulato.</source>
        <translation>The file %1 cannot be read: the simulated recorder is used.</translation>
    </message>
    <message>
        <source>Il file %1 indica un registratore che non esiste (%2): si usa il registratore simulato.</source>
        <translation>The file %1 names a recorder that does not exist (%2): the simulated recorder is used.</translation>
    </message>
    <message>
        <source>Impossibile salvare la scelta del registratore in %1.</source>
        <translation>Could not save the choice of recorder in %1.</translation>
    </message>
    <message>
        <source>Il file %1 non si legge (%2): si usa il registratore simulato.</source>
        <translation>The file %1 cannot be read (%2): the simulated recorder is used.</translation>
    </message>
    <message>
        <source>Impossibile salvare la scelta del registratore in %1: %2.</source>
        <translation>Could not save the choice of recorder in %1: %2.</translation>
    </message>
</context>
<context>
    <name>zelvane::RecorderFailure</name>
    <message>
        <source> La sessione è stata fermata.</source>
        <translation> The session has been stopped.</translation>
    </message>
</context>
<context>
    <name>zelvane::RecorderList</name>
    <message>
        <source>Il file %1 non si legge (%2).</source>
        <translation>The file %1 cannot be read (%2).</translation>
    </message>
    <message>
        <source>Il file %1 indica registratori che non esistono: %2.</source>
        <translation>The file %1 names recorders that do not exist: %2.</translation>
    </message>
    <message>
        <source>Impossibile salvare i registratori in %1: %2.</source>
        <translation>Cannot save the recorders in %1: %2.</translation>
    </message>
    <message>
        <source>Impossibile salvare i registratori in %1.</source>
        <translation>Cannot save the recorders in %1.</translation>
    </message>
</context>
<context>
    <name>zelvane::RecorderRow</name>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Pausa</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>fermo</source>
        <translation>stopped</translation>
    </message>
    <message>
        <source>in diretta</source>
        <translation>live</translation>
    </message>
    <message>
        <source>registra</source>
        <translation>recording</translation>
    </message>
    <message>
        <source>in pausa</source>
        <translation>paused</translation>
    </message>
    <message>
        <source>non risponde</source>
        <translation>not responding</translation>
    </message>
    <message>
        <source>nessun file</source>
        <translation>no file</translation>
    </message>
    <message>
        <source>letture: %1  perdite: %2</source>
        <translation>readings: %1  losses: %2</translation>
    </message>
</context>
<context>
    <name>zelvane::RecorderWindow</name>
    <message>
        <source>Simulato</source>
        <translation>Simulated</translation>
    </message>
    <message>
        <source>Registratore</source>
        <translation>Recorder</translation>
    </message>
    <message>
        <source>Il registratore invia righe di testo con due numeri da 0 a 1023,
per esempio 512,730: il primo è l&apos;increspatura, il secondo la marea.
Le porte che il sistema non elenca (per esempio gli pseudo-terminali
/dev/pts/...) si possono scrivere nella casella.</source>
        <translation>The recorder sends lines of text with two numbers from 0 to 1023,
for example 512,730: the first is the ripple, the second the tide.
Ports the system does not list (pseudo-terminals such as
/dev/pts/...) can be typed into the box.</translation>
    </message>
    <message>
        <source>Porta:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>Velocità (baud):</source>
        <translation>Speed (baud):</translation>
    </message>
    <message>
        <source>Scegli una porta o &quot;Simulato&quot;.</source>
        <translation>Choose a port or &quot;Simulated&quot;.</translation>
    </message>
    <message>
        <source>La velocità va da 50 a 4000000 baud.</source>
        <translation>The speed goes from 50 to 4000000 baud.</translation>
    </message>
</context>
<context>
    <name>zelvane::RecordersWindow</name>
    <message>
        <source>Simulato</source>
        <translation>Simulated</translation>
    </message>
    <message>
        <source>Registratori</source>
        <translation>Recorders</translation>
    </message>
    <message>
        <source>Nome</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Dispositivo</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>Tipo</source>
        <translation>Kind</translation>
    </message>
    <message>
        <source>Serve</source>
        <translation>Serves</translation>
    </message>
    <message>
        <source>Pianta A</source>
        <translation>Plant A</translation>
    </message>
    <message>
        <source>Registratore di una pianta</source>
        <translation>Recorder of a plant</translation>
    </message>
    <message>
        <source>Sensore dell&apos;ambiente</source>
        <translation>Sensor of the surroundings</translation>
    </message>
    <message>
        <source>Aggiungi</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Rimuovi</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Con due o più registratori di pianta, Start li avvia tutti: ognuno registra
nel proprio file, che porta il suo nome. Le porte che il sistema non elenca
(per esempio gli pseudo-terminali /dev/pts/...) si possono scrivere nella casella.</source>
        <translation>With two or more plant recorders, Start starts them all: each records
into its own file, which carries its name. Ports the system does not list
(pseudo-terminals /dev/pts/..., for example) can be typed into the box.</translation>
    </message>
    <message>
        <source>Nome:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Porta:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>Velocità (baud):</source>
        <translation>Speed (baud):</translation>
    </message>
    <message>
        <source>Tipo:</source>
        <translation>Kind:</translation>
    </message>
    <message>
        <source>Serve:</source>
        <translation>Serves:</translation>
    </message>
    <message>
        <source>sensore</source>
        <translation>sensor</translation>
    </message>
    <message>
        <source>pianta</source>
        <translation>plant</translation>
    </message>
    <message>
        <source>Scrivi il nome del registratore, per esempio &quot;Pianta A&quot;.</source>
        <translation>Write the recorder&apos;s name, for example &quot;Plant A&quot;.</translation>
    </message>
    <message>
        <source>Il nome &quot;%1&quot; non può entrare nel nome di un file: non usare / \ : * ? &quot; &lt; &gt; |.</source>
        <translation>The name &quot;%1&quot; cannot go into a file name: do not use / \ : * ? &quot; &lt; &gt; |.</translation>
    </message>
    <message>
        <source>C&apos;è già un registratore di nome &quot;%1&quot;.</source>
        <translation>There is already a recorder named &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>La porta %1 è già del registratore &quot;%2&quot;.</source>
        <translation>Port %1 already belongs to the recorder &quot;%2&quot;.</translation>
    </message>
    <message>
        <source>Segna quali registratori di pianta serve il sensore &quot;%1&quot;.</source>
        <translation>Tick the plant recorders the sensor &quot;%1&quot; serves.</translation>
    </message>
    <message>
        <source>Scegli una porta o &quot;Simulato&quot;.</source>
        <translation>Choose a port or &quot;Simulated&quot;.</translation>
    </message>
    <message>
        <source>La velocità va da 50 a 4000000 baud.</source>
        <translation>The speed goes from 50 to 4000000 baud.</translation>
    </message>
    <message>
        <source>Scegli nella lista il registratore da togliere.</source>
        <translation>Choose the recorder to remove in the list.</translation>
    </message>
    <message>
        <source>Il sensore &quot;%1&quot; serve solo &quot;%2&quot;: togli prima il sensore.</source>
        <translation>The sensor &quot;%1&quot; serves only &quot;%2&quot;: remove the sensor first.</translation>
    </message>
</context>
<context>
    <name>zelvane::RecordingControl</name>
    <message>
        <source>%1 esiste già.
Vuoi sostituirlo?</source>
        <translation>%1 already exists.
Do you want to replace it?</translation>
    </message>
    <message>
        <source>Impossibile creare il file %1: tutti i numeri del giorno sono già usati</source>
        <translation>Could not create the file %1: every number of the day is taken</translation>
    </message>
    <message>
        <source>Attenzione nome del file troppo lungo, massimo 50 caratteri consentiti</source>
        <translation>Warning: file name too long, at most 50 characters are allowed</translation>
    </message>
    <message>
        <source>%1 è un file del programma e non può diventare una registrazione: scegli un altro nome.</source>
        <translation>%1 is one of the program&apos;s own files and cannot become a recording: choose another name.</translation>
    </message>
    <message>
        <source>Impossibile registrare in %1: %2</source>
        <translation>Could not record into %1: %2</translation>
    </message>
    <message>
        <source>Inserisci un commento sul file che stai per registrare</source>
        <translation>Write a comment on the file you are about to record</translation>
    </message>
    <message>
        <source>Nome del file:</source>
        <translation>File name: </translation>
    </message>
    <message>
        <source>data e ora creazione file: </source>
        <translation>file created on: </translation>
    </message>
    <message>
        <source>commento: </source>
        <translation>comment: </translation>
    </message>
    <message>
        <source>Vuoi registrare anche in formato WAV ?</source>
        <translation>Do you also want to record as WAV?</translation>
    </message>
    <message>
        <source><byte value="xd"/>
La registrazione prosegue senza i file WAV.</source>
        <translation><byte value="xd"/>
The recording goes on without the WAV files.</translation>
    </message>
    <message>
        <source>I file WAV %1 e %2 appartengono alla registrazione sostituita, non a quella nuova.</source>
        <translation>The WAV files %1 and %2 belong to the replaced recording, not to the new one.</translation>
    </message>
    <message>
        <source>La registrazione è stata interrotta: %1<byte value="xd"/>
Record completi conservati in %2: %3 (intestazione compresa).%4</source>
        <translation>The recording was stopped: %1<byte value="xd"/>
Whole records kept in %2: %3 (header included).%4</translation>
    </message>
</context>
<context>
    <name>zelvane::RecordingExport</name>
    <message>
        <source>Il file di destinazione %1 è la registrazione stessa: scegliere un altro nome.</source>
        <translation>The output file %1 is the recording itself: choose another name.</translation>
    </message>
    <message>
        <source>Impossibile scrivere il file %1: %2</source>
        <translation>Could not write the file %1: %2</translation>
    </message>
    <message>
        <source>La registrazione %1 non contiene letture.</source>
        <translation>The recording %1 holds no readings.</translation>
    </message>
    <message>
        <source>il file termina con %1 byte che non formano un record intero, esclusi</source>
        <translation>the file ends with %1 bytes that do not make a whole record, left out</translation>
    </message>
    <message>
        <source>Impossibile leggere il record %1 del file %2.</source>
        <translation>Could not read record %1 of the file %2.</translation>
    </message>
    <message>
        <source>il record %1 non ha una data e un&apos;ora valide: esportati i record fino al %2</source>
        <translation>record %1 has no valid date and time: records up to %2 exported</translation>
    </message>
    <message>
        <source>Esportazione non avviata.</source>
        <translation>The export has not started.</translation>
    </message>
    <message>
        <source>Impossibile leggere il record %1 del file %2: il file è stato tolto o accorciato.</source>
        <translation>Could not read record %1 of the file %2: the file was removed or shortened.</translation>
    </message>
    <message>
        <source>Il record %1 del file %2 è cambiato durante l&apos;esportazione.</source>
        <translation>Record %1 of the file %2 changed during the export.</translation>
    </message>
    <message>
        <source>Esportazione incompleta.</source>
        <translation>The export is incomplete.</translation>
    </message>
    <message>
        <source>mark oltre la fine della registrazione (ultimo record %1) non esportati: record %2</source>
        <translation>marks past the end of the recording (last record %1) not exported: records %2</translation>
    </message>
    <message>
        <source>valori dell&apos;ambiente (%1) non esportati: a %2 letture al secondo nessun blocco EDF+ di secondi interi contiene letture intere</source>
        <translation>environment values (%1) not exported: at %2 readings per second no EDF+ data record of whole seconds holds whole readings</translation>
    </message>
</context>
<context>
    <name>zelvane::RecordingFile</name>
    <message>
        <source>Impossibile aprire il file %1: %2</source>
        <translation>Could not open the file %1: %2</translation>
    </message>
    <message>
        <source>Il file %1 è troppo corto per essere una registrazione: manca l&apos;intestazione.</source>
        <translation>The file %1 is too short to be a recording: the header is missing.</translation>
    </message>
    <message>
        <source>Impossibile leggere il record 1 del file %1.</source>
        <translation>Could not read record 1 of the file %1.</translation>
    </message>
    <message>
        <source>L&apos;intestazione del file %1 non ha una data e un&apos;ora di creazione valide: non è una registrazione o è danneggiato.</source>
        <translation>The header of the file %1 has no valid date and time of creation: it is not a recording, or it is damaged.</translation>
    </message>
    <message>
        <source>L&apos;intestazione del file %1 non indica quante letture al secondo contiene.</source>
        <translation>The header of the file %1 does not say how many readings per second it holds.</translation>
    </message>
    <message>
        <source>Il record 2 del file %1 non ha una data e un&apos;ora valide: non è una registrazione o è danneggiato.</source>
        <translation>Record 2 of the file %1 has no valid date and time: it is not a recording, or it is damaged.</translation>
    </message>
    <message>
        <source>L&apos;intestazione del file %1 indica un numero di letture al secondo che nessun registratore dà (da un decimo a mille): non è una registrazione o è danneggiato.</source>
        <translation>The header of the file %1 states a number of readings per second that no recorder gives (from a tenth to a thousand): it is not a recording, or it is damaged.</translation>
    </message>
</context>
<context>
    <name>zelvane::RecordingLedger</name>
    <message>
        <source>il file %1 è vuoto</source>
        <translation>the file %1 is empty</translation>
    </message>
    <message>
        <source>il file %1 non dice a quante letture al secondo fu registrato</source>
        <translation>the file %1 does not say how many readings a second it was recorded at</translation>
    </message>
    <message>
        <source>numerazione tornata indietro: letture perse non note</source>
        <translation>numbering went back: readings lost unknown</translation>
    </message>
    <message>
        <source>letture perse: %1</source>
        <translation>readings lost: %1</translation>
    </message>
    <message>
        <source>stallo della lettura: %1 s</source>
        <translation>reading stalled: %1 s</translation>
    </message>
    <message>
        <source>registratore perso</source>
        <translation>recorder lost</translation>
    </message>
    <message>
        <source>registratore ritrovato dopo %1 s: circa %2 letture mancanti</source>
        <translation>recorder back after %1 s: about %2 readings missing</translation>
    </message>
    <message>
        <source>registratore ritrovato</source>
        <translation>recorder back</translation>
    </message>
</context>
<context>
    <name>zelvane::RecordingNotes</name>
    <message>
        <source>Impossibile leggere le note: </source>
        <translation>Could not read the notes: </translation>
    </message>
    <message>
        <source>Le note non sono state salvate: </source>
        <translation>The notes were not saved: </translation>
    </message>
    <message>
        <source>Le regolazioni non sono state salvate: </source>
        <translation>The knob settings were not saved: </translation>
    </message>
</context>
<context>
    <name>zelvane::RecordingScan</name>
    <message>
        <source>Impossibile leggere il record %1 del file %2.</source>
        <translation>Could not read record %1 of the file %2.</translation>
    </message>
    <message>
        <source>il record %1 non ha una data e un&apos;ora valide: letti i record fino al %2</source>
        <translation>record %1 has no valid date and time: records up to %2 read</translation>
    </message>
</context>
<context>
    <name>zelvane::RecordingTableModel</name>
    <message>
        <source>il file è vuoto</source>
        <translation>the file is empty</translation>
    </message>
    <message>
        <source>Numero</source>
        <translation>Number</translation>
    </message>
    <message>
        <source>Valore Increspatura</source>
        <translation>Ripple value</translation>
    </message>
    <message>
        <source>Volt Increspatura</source>
        <translation>Ripple volts</translation>
    </message>
    <message>
        <source>Valore Marea</source>
        <translation>Tide value</translation>
    </message>
    <message>
        <source>Volt Marea</source>
        <translation>Tide volts</translation>
    </message>
    <message>
        <source>Tempo</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>%1 (%2, record %3)</source>
        <translation>%1 (%2, record %3)</translation>
    </message>
</context>
<context>
    <name>zelvane::RecordingViewerWindow</name>
    <message>
        <source>Lettura file di registrazione</source>
        <translation>Recording viewer</translation>
    </message>
    <message>
        <source>Leggi file</source>
        <translation>Open file</translation>
    </message>
    <message>
        <source>Esci</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Impossibile leggere %1: %2</source>
        <translation>Could not read %1: %2</translation>
    </message>
    <message>
        <source>1 lettura persa</source>
        <translation>1 reading lost</translation>
    </message>
    <message>
        <source>%1 letture perse</source>
        <translation>%1 readings lost</translation>
    </message>
    <message>
        <source> e altre non contate</source>
        <translation> and others not counted</translation>
    </message>
    <message>
        <source>%1 perdite: %2 (%3)</source>
        <translation>%1 losses: %2 (%3)</translation>
    </message>
    <message>
        <source>%1 stalli: %2</source>
        <translation>%1 stalls: %2</translation>
    </message>
    <message>
        <source>Dal registro: %1. Il dettaglio è nel suggerimento della riga.</source>
        <translation>From the ledger: %1. The details are in the row&apos;s tooltip.</translation>
    </message>
</context>
<context>
    <name>zelvane::ScheduleCheck</name>
    <message>
        <source>Inserire ora e minuti inizio</source>
        <translation>Enter the start hour and minutes</translation>
    </message>
    <message>
        <source>Inserire ora e minuti maggiore di 0 </source>
        <translation>Enter hours and minutes greater than 0 </translation>
    </message>
    <message>
        <source>Inserire ora e minuti durata acquisizione</source>
        <translation>Enter the hours and minutes of the recording length</translation>
    </message>
    <message>
        <source>Inserira una durata maggiore di 0 ore e minuti</source>
        <translation>Enter a length greater than 0 hours and minutes</translation>
    </message>
    <message>
        <source>Inserire ora e minuti intervallo schdeulazione</source>
        <translation>Enter the hours and minutes of the repeat interval</translation>
    </message>
    <message>
        <source>Le ore schedulazione vanno fino ad un massimo di 24 ore</source>
        <translation>The repeat interval is at most 24 hours</translation>
    </message>
    <message>
        <source>L&apos;intervallo di schedulazione non può essere inferiore alla durata del ciclo!!</source>
        <translation>The repeat interval cannot be shorter than the cycle length!</translation>
    </message>
</context>
<context>
    <name>zelvane::SerialRecorder</name>
    <message>
        <source>Impossibile aprire la porta %1 del registratore: %2.</source>
        <translation>Could not open the recorder&apos;s port %1: %2.</translation>
    </message>
    <message>
        <source>La porta %1 non accetta %2 baud, 8N1: %3.</source>
        <translation>The port %1 does not accept %2 baud, 8N1: %3.</translation>
    </message>
    <message>
        <source>Il registratore sulla porta %1 si è scollegato.</source>
        <translation>The recorder on the port %1 was disconnected.</translation>
    </message>
    <message>
        <source>Il registratore sulla porta %1 non invia letture da %2 secondi.</source>
        <translation>The recorder on the port %1 has sent no readings for %2 seconds.</translation>
    </message>
</context>
<context>
    <name>zelvane::Spectrum</name>
    <message>
        <source>Frequency Analysis for first 32768 Samples of %1 Selected.</source>
        <translation>Frequency Analysis for first 32768 Samples of %1 Selected.</translation>
    </message>
    <message>
        <source>%1 K</source>
        <translation>%1 K</translation>
    </message>
</context>
<context>
    <name>zelvane::SpectrumLegendWindow</name>
    <message>
        <source>delta 1-4Hz</source>
        <translation>delta 1-4Hz</translation>
    </message>
    <message>
        <source>theta 4-8Hz</source>
        <translation>theta 4-8Hz</translation>
    </message>
    <message>
        <source>alfa 8-12Hz</source>
        <translation>alpha 8-12Hz</translation>
    </message>
    <message>
        <source>beta1 12-25Hz</source>
        <translation>beta1 12-25Hz</translation>
    </message>
    <message>
        <source>beta2 25-36Hz</source>
        <translation>beta2 25-36Hz</translation>
    </message>
    <message>
        <source>gamma1 36-46Hz</source>
        <translation>gamma1 36-46Hz</translation>
    </message>
    <message>
        <source>gamma2 46-60</source>
        <translation>gamma2 46-60Hz</translation>
    </message>
    <message>
        <source>gamma3 60-80Hz</source>
        <translation>gamma3 60-80Hz</translation>
    </message>
    <message>
        <source>Legenda Colori</source>
        <translation>Colour Legend</translation>
    </message>
</context>
<context>
    <name>zelvane::SpectrumWindow</name>
    <message>
        <source>Fft </source>
        <translation>FFT </translation>
    </message>
    <message>
        <source>Colori</source>
        <translation>Colours</translation>
    </message>
    <message>
        <source>Esci</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>zelvane::StagedFiles</name>
    <message>
        <source>Impossibile creare il file %1: %2</source>
        <translation>Could not create the file %1: %2</translation>
    </message>
    <message>
        <source>%1 contiene il file nuovo</source>
        <translation>%1 holds the new file</translation>
    </message>
    <message>
        <source>%1 contiene il file nuovo, quello precedente è in %2</source>
        <translation>%1 holds the new file, the previous one is in %2</translation>
    </message>
    <message>
        <source>il file precedente %1 è in %2</source>
        <translation>the previous file %1 is in %2</translation>
    </message>
    <message>
        <source>; anche il ripristino dei file precedenti non è riuscito: </source>
        <translation>; restoring the previous files failed too: </translation>
    </message>
</context>
<context>
    <name>zelvane::TestSpectrum</name>
    <message>
        <source>Increspature</source>
        <translation>Ripples</translation>
    </message>
</context>
<context>
    <name>zelvane::Texts</name>
    <message>
        <source>Lo schedulatore è attivo: premere Stop nel riquadro Schedulatore prima di avviare una sessione.</source>
        <translation>The scheduler is on: press Stop in the Scheduler frame before starting a session.</translation>
    </message>
    <message>
        <source>Zelvane - Ver. %1.%2.%3 - Progetto per lo studio del comportamento delle piante </source>
        <translation>Zelvane - Ver. %1.%2.%3 - A project for studying the behaviour of plants </translation>
    </message>
    <message>
        <source>Vuoi inserire anche un commento?</source>
        <translation>Do you also want to write a comment?</translation>
    </message>
    <message>
        <source>Per vedere i mark devi prima aprire un file</source>
        <translation>To see the marks, first open a file</translation>
    </message>
    <message>
        <source>Questa funzione permette di visualizzare le note inserite sui mark, attivo?</source>
        <translation>This shows the comments on the marks. Turn it on?</translation>
    </message>
    <message>
        <source>In questo riquadro vengono visualizzate le note inserite sui mark, mentre scorre la lettura dei dati</source>
        <translation>This box shows the comments on the marks while the recording plays</translation>
    </message>
    <message>
        <source>Note salvate</source>
        <translation>Saved</translation>
    </message>
    <message>
        <source>Non sono stati inseriti dei mark su questa registrazione...</source>
        <translation>No marks have been set on this recording...</translation>
    </message>
    <message>
        <source>Vuoi togliere questo mark</source>
        <translation>Do you want to remove this mark?</translation>
    </message>
    <message>
        <source>Attenzione il nome del file per esportare le note e commenti è lo stesso della registrazione, devono essere diversi</source>
        <translation>Warning: the file to export the notes and comments to has the name of the recording; they must differ</translation>
    </message>
    <message>
        <source>Completato </source>
        <translation>Done </translation>
    </message>
    <message>
        <source>Per inserire le note devi prima aprire un file</source>
        <translation>To write notes, first open a file</translation>
    </message>
    <message>
        <source>Regolazioni salvate</source>
        <translation>Knob settings saved</translation>
    </message>
    <message>
        <source>Le ore vanno da 0 a 23</source>
        <translation>Hours go from 0 to 23</translation>
    </message>
    <message>
        <source>I minuti vanno da 0 a 59</source>
        <translation>Minutes go from 0 to 59</translation>
    </message>
    <message>
        <source>Una sessione o una riproduzione è in corso: premere Stop prima di avviare lo schedulatore.</source>
        <translation>A session or a playback is running: press Stop before starting the scheduler.</translation>
    </message>
    <message>
        <source>Controllo se ci sono aggiornamenti del programma Zelvane? Per l&apos;operazione occorre essere collegati ad Internet ed impiegherà alcuni secondi..</source>
        <translation>Check for updates of Zelvane? This needs an Internet connection and takes a few seconds.</translation>
    </message>
    <message>
        <source>Attenzione la lettura del file se è molto grande, impiegherà diversi minuti, continuo?</source>
        <translation>Warning: reading a very large file takes several minutes. Go on?</translation>
    </message>
    <message>
        <source>problema durante il caricamento pagina cookie, non ti preoccupare la tua linea adsl o il tuo PC sono un po&apos; lenti, premi ok e continua</source>
        <translation>The version page is slow to load. Do not worry, your connection or your computer is a little slow: press OK to go on</translation>
    </message>
    <message>
        <source>Problemi con il collegamento al server: verifica la connessione ad internet e riprova</source>
        <translation>Could not reach the server: check the Internet connection and try again</translation>
    </message>
    <message>
        <source>Registrazione file wav completa: output wav files =&gt; </source>
        <translation>WAV conversion complete, output files: </translation>
    </message>
    <message>
        <source>La pagina degli aggiornamenti non indica la versione del programma: riprova più tardi</source>
        <translation>The update page does not give the version of the program: try again later</translation>
    </message>
    <message>
        <source>La riproduzione è stata fermata: è iniziato un ciclo dello schedulatore.</source>
        <translation>Playback was stopped: a scheduler cycle has started.</translation>
    </message>
    <message>
        <source>marea</source>
        <translation>tide</translation>
    </message>
    <message>
        <source>increspatura</source>
        <translation>ripples</translation>
    </message>
    <message>
        <source>Annulla</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>zelvane::TideChartWindow</name>
    <message>
        <source>Zelvane - Grafico Marea</source>
        <translation>Zelvane - Tide Chart</translation>
    </message>
</context>
<context>
    <name>zelvane::TimeScale</name>
    <message>
        <source> Secondi per grafico</source>
        <translation> s per screen</translation>
    </message>
    <message>
        <source> Secondi per quadretto</source>
        <translation> s per square</translation>
    </message>
</context>
<context>
    <name>zelvane::UpdateCheck</name>
    <message>
        <source>Il tuo programma è già aggiornato all&apos;ultima versione disponibile -&gt; Ver.</source>
        <translation>Your program is already the latest version available -&gt; Ver.</translation>
    </message>
    <message>
        <source>E&apos; disponibile una versione più aggiornata del programma (Versione </source>
        <translation>A newer version of the program is available (version </translation>
    </message>
    <message>
        <source>), adesso il programma sarà chiuso e verrà aperto un browser da dove puoi scaricare l&apos;aggiornamento, dopo riavvia il programma</source>
        <translation>). The program will now close and a browser will open where you can download the update; then start the program again</translation>
    </message>
</context>
<context>
    <name>zelvane::WaitWindow</name>
    <message>
        <source>  attendere elaborazione in corso.....</source>
        <translation>  please wait, working.....</translation>
    </message>
</context>
<context>
    <name>zelvane::WavAnalyzerWindow</name>
    <message>
        <source>Zelvane - Analizzatore WAV</source>
        <translation>Zelvane - WAV Analyser</translation>
    </message>
    <message>
        <source>File</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Open (*.wav file)</source>
        <translation>Open (*.wav file)</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Wave Files (*.wav)|*.wav</source>
        <translation>Wave Files (*.wav)|*.wav</translation>
    </message>
</context>
<context>
    <name>zelvane::WavFile</name>
    <message>
        <source>Impossibile scrivere il file %1: %2</source>
        <translation>Could not write the file %1: %2</translation>
    </message>
    <message>
        <source>Impossibile creare il file %1: è già usato per l&apos;altro canale</source>
        <translation>Could not create the file %1: it is already used for the other channel</translation>
    </message>
    <message>
        <source>Impossibile scrivere i file WAV: nessuna coppia aperta</source>
        <translation>Could not write the WAV files: no pair is open</translation>
    </message>
    <message>
        <source>Impossibile scrivere i file WAV: numero di campioni %1 non valido</source>
        <translation>Could not write the WAV files: %1 is not a valid number of samples</translation>
    </message>
    <message>
        <source>; anche il ripristino dei file WAV non è riuscito</source>
        <translation>; restoring the WAV files failed too</translation>
    </message>
</context>
<context>
    <name>zelvane::WavReader</name>
    <message>
        <source>Stereo</source>
        <translation>Stereo</translation>
    </message>
    <message>
        <source>Mono</source>
        <translation>Mono</translation>
    </message>
    <message>
        <source>%1 bits</source>
        <translation>%1 bits</translation>
    </message>
    <message>
        <source>Length: %1 seconds</source>
        <translation>Length: %1 seconds</translation>
    </message>
    <message>
        <source>%1: non è un file normale</source>
        <translation>%1: not a regular file</translation>
    </message>
    <message>
        <source>non è un file RIFF/WAVE</source>
        <translation>not a RIFF/WAVE file</translation>
    </message>
    <message>
        <source>il numero di canali non è né 1 né 2</source>
        <translation>the channel count is neither 1 nor 2</translation>
    </message>
    <message>
        <source>i bit per campione non sono né 8 né 16</source>
        <translation>the bits per sample are neither 8 nor 16</translation>
    </message>
    <message>
        <source>frequenza di campionamento o allineamento dei blocchi inutilizzabili</source>
        <translation>sample rate or block alignment unusable</translation>
    </message>
    <message>
        <source>manca il blocco dei dati</source>
        <translation>no data chunk</translation>
    </message>
</context>
<context>
    <name>zelvane::WavViewer</name>
    <message>
        <source>Impossibile riprodurre la selezione: %1</source>
        <translation>Could not play the selection: %1</translation>
    </message>
    <message>
        <source>Waveform Viewer</source>
        <translation>Waveform Viewer</translation>
    </message>
    <message>
        <source>Waveform View - (%1)</source>
        <translation>Waveform View - (%1)</translation>
    </message>
    <message>
        <source>Impossibile aprire il file %1</source>
        <translation>Could not open the file %1</translation>
    </message>
    <message>
        <source>Error!!</source>
        <translation>Error!!</translation>
    </message>
    <message>
        <source>File: </source>
        <translation>File: </translation>
    </message>
    <message>
        <source>Size: %1 Bytes</source>
        <translation>Size: %1 Bytes</translation>
    </message>
    <message>
        <source>Last modified: </source>
        <translation>Last modified: </translation>
    </message>
    <message>
        <source>Error!</source>
        <translation>Error!</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Impossibile rileggere il file: %1</source>
        <translation>Could not read the file again: %1</translation>
    </message>
    <message>
        <source>No Zoom Selection Made</source>
        <translation>No Zoom Selection Made</translation>
    </message>
    <message>
        <source>Nessuna uscita audio disponibile: la selezione scorre senza suono.</source>
        <translation>No audio output available: the selection runs without sound.</translation>
    </message>
    <message>
        <source>make a selection before Analyzing!</source>
        <translation>make a selection before Analyzing!</translation>
    </message>
    <message>
        <source> Seconds</source>
        <translation> Seconds</translation>
    </message>
</context>
<context>
    <name>zelvane::WaveDrawing</name>
    <message>
        <source>Left</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Right</translation>
    </message>
</context>
<context>
    <name>zelvane::WaveformWindow</name>
    <message>
        <source>Waveform Viewer</source>
        <translation>Waveform Viewer</translation>
    </message>
    <message>
        <source>Misure</source>
        <translation>Measurements</translation>
    </message>
    <message>
        <source>Durata (s)</source>
        <translation>Duration (s)</translation>
    </message>
    <message>
        <source>Minimo</source>
        <translation>Minimum</translation>
    </message>
    <message>
        <source>Massimo</source>
        <translation>Maximum</translation>
    </message>
    <message>
        <source>Picco-picco</source>
        <translation>Peak-peak</translation>
    </message>
    <message>
        <source>Media</source>
        <translation>Mean</translation>
    </message>
    <message>
        <source>RMS</source>
        <translation>RMS</translation>
    </message>
    <message>
        <source>Sinistro</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>Destro</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>Frequency:</source>
        <translation>Frequency:</translation>
    </message>
    <message>
        <source>Num of Samples:</source>
        <translation>Num of Samples:</translation>
    </message>
    <message>
        <source>Selection:</source>
        <translation>Selection:</translation>
    </message>
    <message>
        <source>Beginning</source>
        <translation>Beginning</translation>
    </message>
    <message>
        <source>End</source>
        <translation>End</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>Total</translation>
    </message>
    <message>
        <source>Time (sec)</source>
        <translation>Time (sec)</translation>
    </message>
    <message>
        <source>Samples</source>
        <translation>Samples</translation>
    </message>
    <message>
        <source>P&amp;lay</source>
        <translation>P&amp;lay</translation>
    </message>
    <message>
        <source>Pa&amp;use</source>
        <translation>Pa&amp;use</translation>
    </message>
    <message>
        <source>&amp;Stop</source>
        <translation>&amp;Stop</translation>
    </message>
    <message>
        <source>&amp;Play Loop</source>
        <translation>&amp;Play Loop</translation>
    </message>
    <message>
        <source>&amp;Zoom</source>
        <translation>&amp;Zoom</translation>
    </message>
    <message>
        <source>&amp;Restore</source>
        <translation>&amp;Restore</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>Analysis by FFT</source>
        <translation>Analysis by FFT</translation>
    </message>
    <message>
        <source>&amp;Analyze</source>
        <translation>&amp;Analyze</translation>
    </message>
    <message>
        <source>Samples Selected:</source>
        <translation>Samples Selected:</translation>
    </message>
    <message>
        <source>Channel</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>Tutto il file</source>
        <translation>Whole file</translation>
    </message>
    <message>
        <source>Selezione</source>
        <translation>Selection</translation>
    </message>
</context>
<context>
    <name>zelvane::fleet</name>
    <message>
        <source>la cartella della coda MQTT %1 non si può creare</source>
        <translation>the MQTT queue folder %1 cannot be made</translation>
    </message>
    <message>
        <source>la coda MQTT %1 è già in uso da un altro programma</source>
        <translation>the MQTT queue %1 is in use by another program</translation>
    </message>
    <message>
        <source>la coda MQTT %1 non si può leggere: %2</source>
        <translation>the MQTT queue %1 cannot be read: %2</translation>
    </message>
    <message>
        <source>%1 non è un file</source>
        <translation>%1 is not a file</translation>
    </message>
    <message>
        <source>%1 non si può leggere</source>
        <translation>%1 cannot be read</translation>
    </message>
    <message>
        <source>%1 contiene una password e altri possono leggerlo: renderlo leggibile solo al proprietario (chmod 600 %1)</source>
        <translation>%1 holds a password and others may read it: make it readable by its owner alone (chmod 600 %1)</translation>
    </message>
    <message>
        <source>&apos;%1&apos; non è un indirizzo MQTT: scrivere mqtt://host[:porta] o mqtts://host[:porta]</source>
        <translation>&apos;%1&apos; is not an MQTT address: write mqtt://host[:port] or mqtts://host[:port]</translation>
    </message>
    <message>
        <source>&apos;%1&apos;: un indirizzo MQTT non ha un percorso (path); i topic si impostano con il prefisso</source>
        <translation>&apos;%1&apos;: an MQTT address has no path; the topics are set with the prefix</translation>
    </message>
    <message>
        <source>&apos;%1&apos;: la password non va nell&apos;indirizzo; metterla nel file delle impostazioni MQTT o in ZELVANE_MQTT_PASSWORD</source>
        <translation>&apos;%1&apos;: the password does not go into the address; put it in the MQTT settings file or in ZELVANE_MQTT_PASSWORD</translation>
    </message>
    <message>
        <source>&apos;%1&apos;: il nome utente prima di &apos;@&apos; è vuoto</source>
        <translation>&apos;%1&apos;: the user name before &apos;@&apos; is empty</translation>
    </message>
    <message>
        <source>&apos;%1&apos;: all&apos;indirizzo IPv6 tra parentesi manca la &apos;]&apos;</source>
        <translation>&apos;%1&apos;: the IPv6 address in brackets lacks its &apos;]&apos;</translation>
    </message>
    <message>
        <source>&apos;%1&apos;: dopo l&apos;host vengono &apos;:&apos; e la porta</source>
        <translation>&apos;%1&apos;: after the host come &apos;:&apos; and the port</translation>
    </message>
    <message>
        <source>&apos;%1&apos;: manca la porta dopo &apos;:&apos;</source>
        <translation>&apos;%1&apos;: the port after &apos;:&apos; is missing</translation>
    </message>
    <message>
        <source>&apos;%1&apos;: scrivere un indirizzo IPv6 tra parentesi quadre, come mqtt://[::1]:1883</source>
        <translation>&apos;%1&apos;: write an IPv6 address in brackets, as mqtt://[::1]:1883</translation>
    </message>
    <message>
        <source>&apos;%1&apos;: manca l&apos;host</source>
        <translation>&apos;%1&apos;: the host is missing</translation>
    </message>
    <message>
        <source>&apos;%1&apos;: &apos;%2&apos; non è un nome di host</source>
        <translation>&apos;%1&apos;: &apos;%2&apos; is not a host name</translation>
    </message>
    <message>
        <source>&apos;%1&apos;: la porta deve essere un numero da 1 a 65535, non &apos;%2&apos;</source>
        <translation>&apos;%1&apos;: the port must be a number from 1 to 65535, not &apos;%2&apos;</translation>
    </message>
    <message>
        <source>il client MQTT non si può creare: %1</source>
        <translation>the MQTT client cannot be made: %1</translation>
    </message>
    <message>
        <source>il file dei certificati %1 non si può leggere</source>
        <translation>the certificate file %1 cannot be read</translation>
    </message>
    <message>
        <source>TLS non si può preparare: %1</source>
        <translation>TLS cannot be set up: %1</translation>
    </message>
    <message>
        <source>%1: il nome %2 non corrisponde a nessun indirizzo</source>
        <translation>%1: the name %2 does not resolve to any address</translation>
    </message>
    <message>
        <source>%1: la connessione TLS non è riuscita: il certificato del broker non è valido per %2 o non è firmato da un&apos;autorità conosciuta</source>
        <translation>%1: the TLS connection failed: the broker&apos;s certificate is not valid for %2 or not signed by a known authority</translation>
    </message>
    <message>
        <source>%1: il broker ha chiuso la connessione</source>
        <translation>%1: the broker closed the connection</translation>
    </message>
    <message>
        <source>%1: connessione rifiutata, nessun broker ascolta su quella porta</source>
        <translation>%1: connection refused, no broker listens on that port</translation>
    </message>
    <message>
        <source>%1: l&apos;indirizzo non si raggiunge (%2)</source>
        <translation>%1: the address cannot be reached (%2)</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>%1: il broker ha chiuso la connessione senza accettarla</source>
        <translation>%1: the broker closed the connection without accepting it</translation>
    </message>
    <message>
        <source>%1: il broker ha rifiutato nome utente o password</source>
        <translation>%1: the broker refused the user name or password</translation>
    </message>
    <message>
        <source>%1: il broker vuole nome utente e password</source>
        <translation>%1: the broker wants a user name and password</translation>
    </message>
    <message>
        <source>%1: il broker non parla questa versione di MQTT; provare 3.1.1 nelle impostazioni</source>
        <translation>%1: the broker does not speak this version of MQTT; try 3.1.1 in the settings</translation>
    </message>
    <message>
        <source>%1: il broker ha rifiutato la connessione (%2)</source>
        <translation>%1: the broker refused the connection (%2)</translation>
    </message>
    <message>
        <source>la coda MQTT non si può scrivere sul disco: %1</source>
        <translation>the MQTT queue cannot be written to the disk: %1</translation>
    </message>
    <message>
        <source>%1: il broker non risponde</source>
        <translation>%1: the broker does not answer</translation>
    </message>
    <message>
        <source>%1: il broker non ha confermato il messaggio di prova</source>
        <translation>%1: the broker did not acknowledge the test message</translation>
    </message>
</context>
<context>
    <name>zelvane::web</name>
    <message>
        <source>%1 non è un file</source>
        <translation>%1 is not a file</translation>
    </message>
    <message>
        <source>%1 non si può leggere</source>
        <translation>%1 cannot be read</translation>
    </message>
</context>
</TS>
