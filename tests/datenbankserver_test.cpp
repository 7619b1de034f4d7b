// The register on a database server: the same answers as the SQLite file
// (folding, order, Like), and the faults of a server (down at start, a
// connection lost in the middle of a change, a password in the office file).
// A SQLite file on a network share keeps its journal.
#include <sqlite3.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "keywords/register.h"
#include "files/registerkopie.h"
#include "keywords/registerzugriff.h"
#include "platform/datenbank.h"
#include "platform/fehler.h"
#include "platform/jetsql.h"
#include "platform/sqlhilfen.h"
#include "platform/sqliteprozess.h"
#include "platform/text.h"
#include "tests/hilfen.h"

namespace vxm {
namespace {
namespace fs = std::filesystem;

template <typename F>
VbFehler FehlerVon(F&& f) {
  try {
    f();
  } catch (const VbFehler& e) {
    return e;
  }
  return VbFehler(0, "kein Fehler");
}

std::vector<std::string> Spalte(Recordset rs, const std::string& feld) {
  std::vector<std::string> aus;
  for (; !rs.Eof(); rs.MoveNext()) aus.push_back(rs.Text(feld));
  return aus;
}

std::string Utf8(char32_t c) {
  std::string aus;
  Utf8Anhaengen(c, aus);
  return aus;
}

// A server that takes the connection and never answers costs its connect
// timeout once, not once for every step of a start that asks for it.
TEST(ServerOhneAntwort, WirdNichtZweimalAbgewartet) {
  const int lauscher = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(lauscher, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(lauscher, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(lauscher, 8), 0);  // the kernel takes connections; nobody answers
  socklen_t laenge = sizeof a;
  ASSERT_EQ(::getsockname(lauscher, reinterpret_cast<sockaddr*>(&a), &laenge), 0);
  const std::string verbindung =
      "postgresql:host=127.0.0.1 port=" + std::to_string(ntohs(a.sin_port)) + " dbname=vxm connect_timeout=2";
  auto dauer = [&] {
    const auto start = std::chrono::steady_clock::now();
    const VbFehler f = FehlerVon([&] { DatenbankOeffnen(verbindung); });
    EXPECT_EQ(f.Nummer, fehlernr::ServerNichtErreichbar) << f.Beschreibung;
    EXPECT_NE(f.Beschreibung.find("127.0.0.1"), std::string::npos) << f.Beschreibung;
    return std::chrono::steady_clock::now() - start;
  };
  EXPECT_GE(dauer(), std::chrono::milliseconds(1500)) << "the first asks the server";
  EXPECT_LT(dauer(), std::chrono::milliseconds(500)) << "the next, at once, is told the same";
  ::close(lauscher);
}

class ServerTest : public test::Umgebung {
 protected:
  void SetUp() override {
    Umgebung::SetUp();
    if (test::PgTestServer().empty()) GTEST_SKIP() << test::kOhnePgServer;
    datei_ = laufwerkC_ / "vxmdok.mdb";
    server_ = RegisterAnlegenAuf(test::Ablage::PostgreSQL, datei_);
    db_ = DatenbankOeffnenHost(datei_);
  }
  // The same rows in a SQLite register beside it.
  std::shared_ptr<Datenbank> Vergleich(const std::vector<std::string>& keywords) {
    const fs::path p = laufwerkC_ / "vergleich.mdb";
    RegisterAnlegen(p.string());
    auto v = DatenbankOeffnenHost(p);
    for (auto* db : {db_.get(), v.get()}) {
      Transaktion t(*db);
      for (const auto& k : keywords) sql::Abfrage(*db, "INSERT INTO Keyword (Keyword) VALUES (?1)").Text(1, k).Ausfuehren();
      t.Bestaetigen();
    }
    return v;
  }
  fs::path datei_;
  std::string server_;
  std::shared_ptr<Datenbank> db_;
};

// Every code point through the server's functions and through Falten and
// Sortierform: the same text.
TEST_F(ServerTest, FaltungUndSortierformFuerJedenCodepunktWieImProgramm) {
  std::string stueck;
  int abweichungen = 0;
  auto vergleichen = [&] {
    sql::Abfrage a(*db_, "SELECT vxm_falten(?1), vxm_grund(?1)");
    a.Text(1, stueck);
    ASSERT_TRUE(a.Zeile());
    if (a.Spalte(0) != Falten(stueck) && ++abweichungen < 3) ADD_FAILURE() << "vxm_falten weicht ab";
    if (a.Spalte(1) != Sortierform(stueck) && ++abweichungen < 3) ADD_FAILURE() << "vxm_grund weicht ab";
    stueck.clear();
  };
  // Text of ASCII only goes a shorter way on the server: alone, and once
  // with a character beyond.
  for (const std::string nach : {"", "\u00e4"}) {
    for (char32_t c = 1; c < 0x80; ++c) stueck += Utf8(c);
    stueck += nach;
    vergleichen();
  }
  for (char32_t c = 1; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    stueck += Utf8(c);
    if (stueck.size() > 60000) vergleichen();
  }
  vergleichen();
  EXPECT_EQ(abweichungen, 0);
}

// Comparisons, sorting, grouping and Like in the host's SQL give what the
// SQLite file gives.
TEST_F(ServerTest, VergleicheSortierungUndLikeWieInDerDatei) {
  const std::vector<std::string> namen = {"Zürich", "zurich", "Ärger", "arger", "AERGER", "Straße", "STRASSE",
                                          "ß",      "Øre",    "öl",    "Öl",     "Ωmega",  "ωmega",   "Яблоко",
                                          "яблоко", "b10",    "B9",    "a*b",    "a?b",    "[x]",     "100%",
                                          "Yıldız", "YILDIZ", "é",     "E",      "",       "Ÿ",       "ÿ"};
  auto datei = Vergleich(namen);
  auto beide = [&](const std::string& sql, const std::string& feld = "Keyword") {
    EXPECT_EQ(Spalte(db_->OpenRecordset(sql), feld), Spalte(datei->OpenRecordset(sql), feld)) << sql;
  };
  beide("SELECT * FROM Keyword");
  beide("SELECT Keyword FROM Keyword ORDER BY Keyword");
  beide("SELECT Keyword FROM Keyword ORDER BY Keyword DESC");
  beide("SELECT KeywordID FROM Keyword ORDER BY Keyword, KeywordID", "KeywordID");
  for (const auto& n : namen) {
    beide("SELECT KeywordID FROM Keyword WHERE Keyword = \"" + n + "\"", "KeywordID");
    beide("SELECT KeywordID FROM Keyword WHERE Keyword < \"" + n + "\"", "KeywordID");
    beide("SELECT KeywordID FROM Keyword WHERE Keyword >= \"" + n + "\"", "KeywordID");
  }
  for (const char* muster : {"*", "a*", "A?B", "a[*]b", "[a-c]*", "[!a-z]*", "b#", "b##", "*ß*", "ö*", "[x]",
                             "[[]x]", "100%", "y?ldiz", "*e", "Z?rich"})
    beide(std::string("SELECT KeywordID FROM Keyword WHERE Keyword LIKE \"") + muster + "\"", "KeywordID");
  beide("SELECT Keyword, COUNT(*) AS n FROM Keyword GROUP BY Keyword ORDER BY Keyword", "n");
  beide("SELECT TOP 3 Keyword FROM Keyword ORDER BY Keyword");
}

// Insertion order also after deletes, and a deleted last key is not given again.
TEST_F(ServerTest, TabellenreihenfolgeUndSchluesselNachLoeschen) {
  auto datei = Vergleich({"eins", "zwei", "drei"});
  for (auto* db : {db_.get(), datei.get()}) {
    db->Execute("DELETE FROM Keyword WHERE Keyword = \"drei\"");
    db->Execute("INSERT INTO Keyword (Keyword) VALUES (\"vier\")");
    db->Execute("DELETE FROM Keyword WHERE Keyword = \"eins\"");
    db->Execute("INSERT INTO Keyword (Keyword) VALUES (\"aaa\")");
  }
  EXPECT_EQ(Spalte(db_->OpenRecordset("SELECT * FROM Keyword"), "Keyword"),
            (std::vector<std::string>{"zwei", "vier", "aaa"}));
  EXPECT_EQ(Spalte(db_->OpenRecordset("SELECT * FROM Keyword"), "KeywordID"),
            Spalte(datei->OpenRecordset("SELECT * FROM Keyword"), "KeywordID"));
}

TEST_F(ServerTest, ServerNichtErreichbarNenntDenServer) {
  // straight, and through the office file beside the database
  const VbFehler direkt = FehlerVon([] { DatenbankOeffnen("postgresql:host=/tmp/vxm-kein-server dbname=vxm"); });
  EXPECT_EQ(direkt.Nummer, fehlernr::ServerNichtErreichbar);
  EXPECT_NE(direkt.Beschreibung.find("/tmp/vxm-kein-server"), std::string::npos) << direkt.Beschreibung;
  EXPECT_NE(direkt.Beschreibung.find("nicht erreichbar"), std::string::npos) << direkt.Beschreibung;
  // Why, in the program's words; a socket folder without a port stuck to it.
  EXPECT_NE(direkt.Beschreibung.find("der Server läuft nicht"), std::string::npos) << direkt.Beschreibung;
  EXPECT_EQ(direkt.Beschreibung.find("kein-server:"), std::string::npos) << direkt.Beschreibung;

  OrdnerAnlegenHost("C:\\BUERO");
  std::ofstream(Host("C:\\BUERO\\vxmserver.conf"))
      << "# Server des Büros\nvxmdok.mdb = postgresql:host=/tmp/vxm-kein-server dbname=vxm connect_timeout=2\n";
  const VbFehler buero = FehlerVon([] { DatenbankOeffnen("C:\\BUERO\\vxmdok.mdb"); });
  EXPECT_EQ(buero.Nummer, fehlernr::ServerNichtErreichbar);
  EXPECT_NE(buero.Beschreibung.find("/tmp/vxm-kein-server"), std::string::npos) << buero.Beschreibung;
  // other databases of that folder stay files
  EXPECT_EQ(FehlerVon([] { DatenbankOeffnen("C:\\BUERO\\firma.mdb"); }).Nummer, fehlernr::DatenbankFehlt);
}

TEST_F(ServerTest, PasswortInDerBuerodateiWirdAbgelehnt) {
  OrdnerAnlegenHost("C:\\BUERO");
  for (const char* eintrag : {"vxmdok.mdb = postgresql:host=srv dbname=vxm password=geheim\n",
                              "VXMDOK.MDB = postgresql://vxm:geheim@srv/vxm\n"}) {
    std::ofstream(Host("C:\\BUERO\\vxmserver.conf")) << eintrag;
    const VbFehler f = FehlerVon([] { DatenbankOeffnen("C:\\BUERO\\vxmdok.mdb"); });
    EXPECT_EQ(f.Nummer, fehlernr::ServerNichtErreichbar) << eintrag;
    EXPECT_NE(f.Beschreibung.find("Passwort"), std::string::npos) << f.Beschreibung;
    EXPECT_EQ(f.Beschreibung.find("geheim"), std::string::npos) << f.Beschreibung;
  }
}

// The connection breaks in the middle of a change: the change is rolled
// back on the server, the user is told, and the next change works again.
TEST_F(ServerTest, AbgerisseneVerbindungNimmtDieAenderungZurueck) {
  const AktuelleDatei brief{"Brief.txt", "C:\\A"};
  ASSERT_TRUE(KeywordsEingeben(*db_, brief, "miete").Fehler.empty());
  auto prozess = [&] { return db_->OpenRecordset("SELECT pg_backend_pid() AS p").Zahl("p"); };
  {
    Transaktion t(*db_);
    KeywordsEingeben(*db_, brief, "kaution wasser");
    RegisterRoh("SELECT pg_terminate_backend(" + std::to_string(prozess()) + ")");
    const VbFehler f = FehlerVon([&] { KeywordsEingeben(*db_, {"Plan.pdf", "C:\\A"}, "heizung"); });
    EXPECT_EQ(f.Nummer, fehlernr::ServerNichtErreichbar);
    EXPECT_NE(f.Beschreibung.find("nicht gespeichert"), std::string::npos) << f.Beschreibung;
    EXPECT_THROW(t.Bestaetigen(), VbFehler);  // nothing of it can be committed
  }
  // the next change connects again and sees nothing of the lost one
  EXPECT_EQ(KeywordsDerDateiLesen(*db_, DateiNummer(*db_, brief)), (std::vector<std::string>{"MIETE"}));
  EXPECT_EQ(AlleKeywords(*db_), (std::vector<std::string>{"MIETE"}));
  ASSERT_TRUE(KeywordsEingeben(*db_, brief, "kaution").Fehler.empty());
  EXPECT_EQ(KeywordsDerDateiLesen(*db_, DateiNummer(*db_, brief)), (std::vector<std::string>{"MIETE", "KAUTION"}));

  // lost while idle (a server restarted overnight): reading and the next
  // change connect again without a message (the server process is gone
  // before the program sends anything)
  auto beenden = [&] { RegisterRoh("SELECT pg_terminate_backend(" + std::to_string(prozess()) + ", 10000)"); };
  beenden();
  EXPECT_EQ(KeywordsDerDateiLesen(*db_, DateiNummer(*db_, brief)), (std::vector<std::string>{"MIETE", "KAUTION"}));
  // a change as the first statement after the loss, on a connection that
  // already knows the register's procedures
  EXPECT_EQ(KeywordsEingeben(*db_, brief, "wasser").NeueKeywords, (std::vector<std::string>{"WASSER"}));
  EXPECT_TRUE(KeywordEntfernen(*db_, brief, "wasser").Entfernt);
  beenden();
  EXPECT_TRUE(KeywordEntfernen(*db_, brief, "miete").Entfernt);
  beenden();
  EXPECT_EQ(KeywordsEingeben(*db_, brief, "heizung").NeueKeywords, (std::vector<std::string>{"HEIZUNG"}));
  EXPECT_EQ(KeywordsDerDateiLesen(*db_, DateiNummer(*db_, brief)), (std::vector<std::string>{"KAUTION", "HEIZUNG"}));
}

// Both ways between file and server, ids and highest ids kept.
TEST_F(ServerTest, KopierenZwischenDateiUndServerBehaeltNummern) {
  const AktuelleDatei a{"a.txt", "C:\\A"}, b{"b.txt", "C:\\B"}, c{"c.txt", "C:\\C"};
  KeywordsEingeben(*db_, a, "miete müll");
  KeywordsEingeben(*db_, b, "müll wasser");
  KeywordsEingeben(*db_, c, "heizung");
  KeywordEntfernen(*db_, c, "heizung");  // file 3 and its row are gone; 3 is not given again
  const fs::path kopie = laufwerkC_ / "kopie.mdb";
  const KopieErgebnis e = RegisterKopieren(server_, kopie.string());
  EXPECT_EQ(e.Dateien, 2);
  EXPECT_EQ(e.Keywords, 4);
  EXPECT_EQ(e.Verknuepfungen, 4);
  EXPECT_EQ(FehlerVon([&] { RegisterKopieren(server_, kopie.string()); }).Nummer, fehlernr::DatenbankExistiert);

  test::ServerSchema zurueck;
  RegisterKopieren(kopie.string(), zurueck.Verbindung());
  for (const auto& ziel : {kopie.string(), zurueck.Verbindung()}) {
    auto z = DatenbankOeffnenHost(ziel);
    EXPECT_EQ(DateiNummer(*z, {"B.TXT", "c:\\b"}), 2) << ziel;
    EXPECT_EQ(KeywordsDerDateiLesen(*z, 2), (std::vector<std::string>{"MÜLL", "WASSER"})) << ziel;
    EXPECT_EQ(KeywordIdSuchen(*z, "heizung"), 4) << ziel;
    EXPECT_EQ(KeywordsEingeben(*z, c, "neu").Dateinummer, 4) << ziel;  // not 3 again
  }
}

// Workstations changing keywords side by side: changes of different files
// run at once on the server, yet a keyword typed at the same moment on
// several of them (in any case) is created once, a file's row comes once
// and goes only with its last keyword, and no link points nowhere.
TEST_F(ServerTest, GleichzeitigeAenderungenLegenNichtsDoppeltAnUndVerlierenNichts) {
  constexpr int kPlaetze = 6, kRunden = 30;
  const AktuelleDatei gemeinsam{"Gemeinsam.pdf", "C:\\VXMDOK\\1"};
  db_.reset();  // each process its own connection, none inherited
  std::vector<pid_t> kinder;
  for (int p = 0; p < kPlaetze; ++p) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      int status = 0;
      try {
        auto db = DatenbankOeffnenHost(datei_);
        const AktuelleDatei eigen{"Platz " + std::to_string(p) + ".pdf", "C:\\VXMDOK\\2"};
        for (int j = 0; j < kRunden; ++j) {
          const std::string neu = (p % 2 ? "GEMEINSAM" : "gemeinsam") + std::to_string(j);
          if (!KeywordsEingeben(*db, gemeinsam, neu + " Platz" + std::to_string(p) + "x" + std::to_string(j))
                   .Fehler.empty())
            status = 2;
          KeywordsEingeben(*db, eigen, "Eigen" + std::to_string(j));
          if (!KeywordEntfernen(*db, eigen, "Eigen" + std::to_string(j)).Abgemeldet) status = 3;
        }
      } catch (const VbFehler&) {
        status = 1;
      }
      ::_exit(status);
    }
    kinder.push_back(pid);
  }
  for (const pid_t pid : kinder) {
    int status = -1;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "Platz endete mit " << status;
  }
  db_ = DatenbankOeffnenHost(datei_);
  auto zahl = [&](const std::string& sql) {
    sql::Abfrage a(*db_, sql);
    return a.Zeile() ? a.ZahlSpalte(0) : -1;
  };
  EXPECT_EQ(zahl("SELECT count(*) FROM (SELECT 1 FROM Keyword GROUP BY KeywordSchluessel HAVING count(*) > 1) AS d"), 0);
  EXPECT_EQ(zahl("SELECT count(*) FROM Keyword"), kRunden + kPlaetze * kRunden + kRunden);
  EXPECT_EQ(zahl("SELECT count(*) FROM Dateiinfo"), 1);  // every own file went with its last keyword
  EXPECT_EQ(zahl("SELECT count(*) FROM (SELECT 1 FROM KeywordZwischentabelle GROUP BY Dateinummer, KeywordID "
                 "HAVING count(*) > 1) AS d"),
            0);
  EXPECT_EQ(zahl("SELECT count(*) FROM KeywordZwischentabelle z WHERE NOT EXISTS "
                 "(SELECT 1 FROM Dateiinfo d WHERE d.Dateinummer = z.Dateinummer)"),
            0);
  EXPECT_EQ(KeywordsDerDateiLesen(*db_, DateiNummer(*db_, gemeinsam)).size(),
            static_cast<std::size_t>(kRunden + kPlaetze * kRunden));
}

// Keys given by the caller (as a copy gives them) in bulk, and the highest
// key kept when rows go or change their key: never given twice. A register
// made with the earlier triggers gets the current ones when opened.
TEST_F(ServerTest, SchluesselNieZweimalAuchNachVielenZeilenUndInAltemRegister) {
  auto neueNummer = [&] {
    return sql::Einfuegen(*db_, "INSERT INTO Dateiinfo (Dateiname, Dateipfad) VALUES (?1, ?2)").Text(1, "n").Text(2, "C:\\N").Ausfuehren();
  };
  {
    Transaktion t(*db_);
    for (int i = 1; i <= 3000; ++i)
      sql::Abfrage(*db_, "INSERT INTO Dateiinfo (Dateinummer, Dateiname, Dateipfad) VALUES (?1, ?2, ?3)")
          .Zahl(1, i * 2)
          .Text(2, "d" + std::to_string(i))
          .Text(3, "C:\\K")
          .Ausfuehren();
    EXPECT_EQ(neueNummer(), 6001);
    t.Bestaetigen();
  }
  db_->Execute("DELETE FROM Dateiinfo WHERE Dateinummer > 5000");
  EXPECT_EQ(neueNummer(), 6002);
  db_->Execute("UPDATE Dateiinfo SET Dateinummer = 1 WHERE Dateinummer = 6002");
  EXPECT_EQ(neueNummer(), 6003);
  {
    // rolled back: the numbers of that transaction come again, as in the file
    Transaktion t(*db_);
    EXPECT_EQ(neueNummer(), 6004);
    db_->Execute("DELETE FROM Dateiinfo WHERE Dateinummer = 6004");
  }
  EXPECT_EQ(neueNummer(), 6004);

  // The earlier form: the highest key written on every insert, no trigger when rows go.
  RegisterRoh("COMMENT ON FUNCTION vxm_falten(text) IS 'Faltung 3'; DROP TRIGGER vxm_stand ON \"Keyword\"; "
              "DROP TRIGGER vxm_schluessel ON \"Keyword\"; CREATE OR REPLACE FUNCTION \"vxm_Keyword_schluessel\"() "
              "RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN NEW.\"KeywordID\" := (SELECT coalesce(max(\"KeywordID\"), 0) "
              "FROM \"Keyword\") + 1; RETURN NEW; END $f$; CREATE TRIGGER vxm_schluessel BEFORE INSERT ON \"Keyword\" "
              "FOR EACH ROW EXECUTE FUNCTION \"vxm_Keyword_schluessel\"()");
  db_.reset();
  db_ = DatenbankOeffnenHost(datei_);
  KeywordsEingeben(*db_, {"a.txt", "C:\\A"}, "eins zwei");
  KeywordEntfernen(*db_, {"a.txt", "C:\\A"}, "zwei");
  db_->Execute("DELETE FROM Keyword WHERE Keyword = \"zwei\"");
  EXPECT_EQ(KeywordsEingeben(*db_, {"a.txt", "C:\\A"}, "drei").Dateinummer, DateiNummer(*db_, {"a.txt", "C:\\A"}));
  EXPECT_EQ(KeywordIdSuchen(*db_, "drei"), 3);  // not 2 again
}

// SQLite on a network share: the rollback journal with file locks, and the
// advice once per folder.
class NetzlaufwerkTest : public test::Umgebung {
 protected:
  void TearDown() override {
    NetzlaufwerkErkennungSetzen({});
    DatenbankHinweiseSetzen({});
    Umgebung::TearDown();
  }
};

int Protokollart(const fs::path& datei) {  // byte 18 of the header: 1 journal, 2 log
  std::ifstream d(datei, std::ios::binary);
  char kopf[20] = {};
  d.read(kopf, sizeof kopf);
  return kopf[18];
}

TEST_F(NetzlaufwerkTest, JournalStattProtokollUndEinHinweis) {
  const fs::path datei = laufwerkC_ / "vxmdok.mdb", firma = laufwerkC_ / "firma.mdb";
  RegisterAnlegen(datei.string());
  FirmendatenAnlegen(firma.string());
  ASSERT_EQ(Protokollart(datei), 2);  // made on a local disk: the log
  std::vector<std::string> hinweise;
  DatenbankHinweiseSetzen([&](const std::string& t) { hinweise.push_back(t); });
  NetzlaufwerkErkennungSetzen([](const fs::path&) { return true; });
  {
    auto db = DatenbankOeffnenHost(datei);
    auto f = DatenbankOeffnenHost(firma);
    KeywordsEingeben(*db, {"a.txt", "C:\\A"}, "miete");
    EXPECT_FALSE(fs::exists(datei.string() + "-wal"));
    EXPECT_FALSE(fs::exists(datei.string() + "-shm"));
  }
  EXPECT_EQ(Protokollart(datei), 1);
  EXPECT_EQ(Protokollart(firma), 1);
  ASSERT_EQ(hinweise.size(), 1u);
  EXPECT_NE(hinweise[0].find("Netzlaufwerk"), std::string::npos);
  EXPECT_NE(hinweise[0].find("Server-Datenbank"), std::string::npos);
  EXPECT_NE(hinweise[0].find(kServerDatei), std::string::npos);
  // back on a local disk the file uses the log again
  NetzlaufwerkErkennungSetzen({});
  auto db = DatenbankOeffnenHost(datei);
  EXPECT_EQ(KeywordsDerDateiLesen(*db, 1), (std::vector<std::string>{"MIETE"}));
  EXPECT_EQ(Protokollart(datei), 2);
  EXPECT_EQ(hinweise.size(), 1u);
}

}  // namespace
}  // namespace vxm
