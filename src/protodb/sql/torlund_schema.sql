-- Tables and stored procedures of the laboratory database that libTorlund.so reads and
-- writes. Load into an empty database with the mariadb client (it understands DELIMITER).
-- Every procedure returns a record set, also where the library reads no rows of it.

-- Texts of procedure parameters take the database's character set when the procedure is made.
ALTER DATABASE CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci;

CREATE TABLE patient (
  idpatient INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  barcode VARCHAR(45) NOT NULL DEFAULT '',
  fullname VARCHAR(200) NOT NULL DEFAULT '',
  gender TINYINT(1) NOT NULL DEFAULT 0,
  birthday DATE NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE test (
  code INT NOT NULL PRIMARY KEY,
  name VARCHAR(100) NOT NULL DEFAULT '',
  barcode VARCHAR(45) NOT NULL DEFAULT ''
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE protocol (
  idprotocol INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  code_test INT NOT NULL DEFAULT 0,
  code_extraction INT NOT NULL DEFAULT 0,
  code_setup INT NOT NULL DEFAULT 0,
  barcode_plate_bio VARCHAR(45) NOT NULL,
  barcode_plate_spec VARCHAR(45) NULL,
  barcode_plate_pcr VARCHAR(45) NULL,
  dtextraction DATETIME NULL,
  dtsetup DATETIME NULL,
  dtpcr DATETIME NULL,
  dtanalysis DATETIME NULL,
  changedate DATETIME NULL,
  creator VARCHAR(45) NULL,
  comments TEXT NULL,
  xdata MEDIUMTEXT NULL,
  executor VARCHAR(45) NULL,
  KEY (barcode_plate_bio)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE sample (
  idsample INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  idpatient INT NULL,
  barcode_sample VARCHAR(45) NOT NULL DEFAULT '',
  test_code INT NULL,
  datechange DATETIME NULL,
  creator VARCHAR(45) NULL,
  comments TEXT NULL,
  idprotocol INT NULL,
  apos INT NOT NULL DEFAULT 0,
  bpos INT NOT NULL DEFAULT 0,
  xmlreport MEDIUMTEXT NULL,
  CONSTRAINT FOREIGN KEY (idpatient) REFERENCES patient (idpatient),
  CONSTRAINT FOREIGN KEY (test_code) REFERENCES test (code),
  CONSTRAINT FOREIGN KEY (idprotocol) REFERENCES protocol (idprotocol) ON DELETE SET NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE VIEW protocol_row AS
  SELECT idprotocol, code_test, code_extraction, code_setup, barcode_plate_bio, barcode_plate_spec,
         barcode_plate_pcr, dtextraction, dtsetup, dtpcr, dtanalysis, changedate, creator, comments, xdata
  FROM protocol;

CREATE VIEW sample_row AS
  SELECT s.idsample, s.idpatient, p.barcode, p.fullname, p.gender, p.birthday, s.datechange, s.creator,
         s.comments, s.idprotocol, s.barcode_sample, (s.xmlreport IS NOT NULL) AS xdata,
         s.test_code, t.name AS test_name, t.barcode AS test_barcode
  FROM sample s
  LEFT JOIN patient p ON p.idpatient = s.idpatient
  LEFT JOIN test t ON t.code = s.test_code;

DELIMITER $$

CREATE PROCEDURE sp_getprotocol(IN _idprotocol INT)
BEGIN
  SELECT * FROM protocol_row WHERE idprotocol = _idprotocol;
END$$

CREATE PROCEDURE sp_getprotocol_by_barcode(IN _barcode VARCHAR(45))
BEGIN
  SELECT * FROM protocol_row
  WHERE barcode_plate_bio = _barcode OR barcode_plate_spec = _barcode OR barcode_plate_pcr = _barcode
  ORDER BY idprotocol;
END$$

CREATE PROCEDURE sp_prot_by_name(IN _name VARCHAR(45))
BEGIN
  SELECT * FROM protocol_row WHERE barcode_plate_bio = _name ORDER BY idprotocol;
END$$

-- Orders: protocols whose PCR stage has not run yet.
CREATE PROCEDURE sp_prot_orders()
BEGIN
  SELECT * FROM protocol_row WHERE dtpcr IS NULL ORDER BY idprotocol;
END$$

-- Lock: the protocol takes the executor when nobody holds it. Unlock: only the holder frees it.
-- The answer is who holds the protocol afterwards.
CREATE PROCEDURE sp_protocolLocking(IN _protocol INT, IN _executor VARCHAR(45), IN _lock INT)
BEGIN
  IF _lock <> 0 THEN
    UPDATE protocol SET executor = _executor
    WHERE idprotocol = _protocol AND (executor IS NULL OR executor = '');
  ELSE
    UPDATE protocol SET executor = NULL WHERE idprotocol = _protocol AND executor = _executor;
  END IF;
  SELECT executor FROM protocol WHERE idprotocol = _protocol;
END$$

CREATE PROCEDURE sp_uploadProtocol(
  IN _prot INT, IN _test INT, IN _extr INT, IN _setup INT,
  IN _bio VARCHAR(45), IN _spec VARCHAR(45), IN _pcr VARCHAR(45),
  IN _dte VARCHAR(32), IN _dts VARCHAR(32), IN _dtp VARCHAR(32), IN _dta VARCHAR(32),
  IN _crtr VARCHAR(45), IN _comm TEXT, IN _xdata MEDIUMTEXT, IN _dtformat VARCHAR(32))
BEGIN
  DECLARE saved INT DEFAULT _prot;
  IF _prot = 0 THEN
    INSERT INTO protocol (code_test, code_extraction, code_setup, barcode_plate_bio, barcode_plate_spec,
                          barcode_plate_pcr, dtextraction, dtsetup, dtpcr, dtanalysis, changedate, creator,
                          comments, xdata)
    VALUES (_test, _extr, _setup, _bio, _spec, _pcr,
            STR_TO_DATE(NULLIF(_dte, ''), _dtformat), STR_TO_DATE(NULLIF(_dts, ''), _dtformat),
            STR_TO_DATE(NULLIF(_dtp, ''), _dtformat), STR_TO_DATE(NULLIF(_dta, ''), _dtformat),
            NOW(), _crtr, _comm, _xdata);
    SET saved = LAST_INSERT_ID();
  ELSE
    UPDATE protocol SET code_test = _test, code_extraction = _extr, code_setup = _setup,
      barcode_plate_bio = _bio, barcode_plate_spec = _spec, barcode_plate_pcr = _pcr,
      dtextraction = STR_TO_DATE(NULLIF(_dte, ''), _dtformat), dtsetup = STR_TO_DATE(NULLIF(_dts, ''), _dtformat),
      dtpcr = STR_TO_DATE(NULLIF(_dtp, ''), _dtformat), dtanalysis = STR_TO_DATE(NULLIF(_dta, ''), _dtformat),
      changedate = NOW(), creator = _crtr, comments = _comm, xdata = _xdata
    WHERE idprotocol = _prot;
  END IF;
  SELECT * FROM protocol_row WHERE idprotocol = saved;
END$$

-- A protocol someone holds locked is not deleted.
CREATE PROCEDURE sp_delprotocol(IN _idprotocol INT)
BEGIN
  DELETE FROM protocol WHERE idprotocol = _idprotocol AND (executor IS NULL OR executor = '');
  SELECT ROW_COUNT() AS affrecs;
END$$

CREATE PROCEDURE sp_getsamples_by_protocol(IN _idprotocol INT)
BEGIN
  SELECT idsample FROM sample WHERE idprotocol = _idprotocol ORDER BY apos, bpos, idsample;
END$$

-- The queue: samples not yet attached to a protocol.
CREATE PROCEDURE sp_getsamples_queue()
BEGIN
  SELECT * FROM sample_row WHERE idprotocol IS NULL ORDER BY idsample;
END$$

CREATE PROCEDURE sp_attachSampleProtocol(IN _sample INT, IN _protocol INT, IN _apos INT, IN _bpos INT)
BEGIN
  UPDATE sample SET idprotocol = NULLIF(_protocol, 0), apos = _apos, bpos = _bpos, datechange = NOW()
  WHERE idsample = _sample;
  SELECT ROW_COUNT() AS affrecs;
END$$

CREATE PROCEDURE sp_uploadSampleXmlReport(IN _sample INT, IN _data MEDIUMTEXT)
BEGIN
  UPDATE sample SET xmlreport = _data, datechange = NOW() WHERE idsample = _sample;
  SELECT ROW_COUNT() AS affrecs;
END$$

DELIMITER ;
