! The cost floor of a whole run: the output arrays a run writes, with the same
! layouts, from a program that does nothing else.
! Usage: floor NLAY NROW NCOL NHK NSP NDC NYEARS OUTDIR [IRCH [IPMP NAG NMIP NMII
!              [IEVT ISIR NPTS NETC [IFLW NDRN]]]]
! IRCH > 0 adds the recharge outputs of every stress period (the RCH file in
! its MODFLOW-1998 form, RARRAY.OUT and RCHCHK.OUT); without it, none.
! IPMP > 0 adds the well outputs: the WEL file in its MODFLOW-1998 form and
! the pumping trace ("temp"), with NAG agricultural records and NMIP + NMII
! M&I records in every stress period.
! IEVT = 1 or ISIR > 0 adds the ET outputs: the ETS1 file in its MODFLOW-1998
! form for functions of NPTS points, and in the log the maximum-rate table
! (first stress period) and the by-source table with NETC cells in every
! stress period.
! IFLW > 0 adds the drain file in its MODFLOW-1998 form: NDRN records in the
! first stress period, a reuse record in every later one.
program floor
  implicit none
  integer :: nlay, nrow, ncol, nhk, nsp, ndc, nyears, irch, ipmp, nag, nmip, nmii, k, i, j, y, m
  integer :: ievt, isir, npts, netc, iflw, ndrn
  character(len=256) :: arg, dir
  integer, allocatable :: ibound(:,:)
  real, allocatable :: hk(:,:)
  real :: cu(11), sw(12), fl(12)
  call get_command_argument(1, arg); read(arg, *) nlay
  call get_command_argument(2, arg); read(arg, *) nrow
  call get_command_argument(3, arg); read(arg, *) ncol
  call get_command_argument(4, arg); read(arg, *) nhk
  call get_command_argument(5, arg); read(arg, *) nsp
  call get_command_argument(6, arg); read(arg, *) ndc
  call get_command_argument(7, arg); read(arg, *) nyears
  call get_command_argument(8, dir)
  irch = 0
  ipmp = 0
  nag = 0
  nmip = 0
  nmii = 0
  ievt = 0
  isir = 0
  npts = 0
  netc = 0
  iflw = 0
  ndrn = 0
  if (command_argument_count() >= 9) then
    call get_command_argument(9, arg); read(arg, *) irch
  end if
  if (command_argument_count() >= 13) then
    call get_command_argument(10, arg); read(arg, *) ipmp
    call get_command_argument(11, arg); read(arg, *) nag
    call get_command_argument(12, arg); read(arg, *) nmip
    call get_command_argument(13, arg); read(arg, *) nmii
  end if
  if (command_argument_count() >= 17) then
    call get_command_argument(14, arg); read(arg, *) ievt
    call get_command_argument(15, arg); read(arg, *) isir
    call get_command_argument(16, arg); read(arg, *) npts
    call get_command_argument(17, arg); read(arg, *) netc
  end if
  if (command_argument_count() >= 19) then
    call get_command_argument(18, arg); read(arg, *) iflw
    call get_command_argument(19, arg); read(arg, *) ndrn
  end if
  allocate(ibound(nrow, ncol), hk(nrow, ncol))
  do j = 1, ncol
    do i = 1, nrow
      ibound(i, j) = mod(i + j, 3) - 1
      hk(i, j) = 5.0 + mod(i * 7 + j * 13, 97) * 1.37
    end do
  end do
  ! Grid echo: IBOUND of every layer.
  open(11, file=trim(dir)//'/MFGRID.OUT', status='replace')
  write(11, '(/,''     WIDTH OF COLUMNS'',/,5X,''COLUMN NO.   WIDTH'')')
  do j = 1, ncol
    write(11, '(5X,I5,7X,E11.4)') j, 1320.0
  end do
  do k = 1, nlay
    write(11, '(/,'' LAYER'',I3)') k
    do i = 1, nrow
      write(11, '(80I3)') (ibound(i, j), j = 1, ncol)
    end do
  end do
  close(11)
  ! Conductivity echo.
  open(99, file=trim(dir)//'/HYCN.OUT', status='replace')
  do k = 1, nhk
    write(99, '(/,'' HYDRAULIC CONDUCTIVITY DATA FOR LAYER '',I5,/)') k
    do i = 1, nrow
      write(99, '(10E10.4)') (hk(i, j), j = 1, ncol)
    end do
  end do
  close(99)
  ! Consumptive-use echo: every structure, year and month.
  open(32, file=trim(dir)//'/CUDATA.OUT', status='replace')
  do k = 1, ndc
    write(32, '(/,''  STRUCTURE ID - '',A12,''    NO. OF YRS OF DATA='',I5)') 'WD01000     ', nyears
    do y = 1, nyears
      write(32, '(/,''  YEAR    MON   CU REQ    DIV      LOSS'')')
      do m = 1, 12
        do i = 1, 11
          cu(i) = 10.0 * i + 0.37 * m + 1.3 * k
        end do
        write(32, '(2I6,20F9.2)') 1999 + y, m, (cu(i), i = 1, 11)
      end do
    end do
  end do
  close(32)
  ! Surface-water return file: a line per year and structure.
  open(91, file=trim(dir)//'/model.swr', status='replace')
  do y = 1, nyears
    do k = 1, ndc
      do m = 1, 12
        sw(m) = 3.0 * m + k
        fl(m) = 40.0 * m + k
      end do
      write(91, '(I4,1X,A12,12F8.0,F10.0,12F8.0,F10.0,1X,A24)') 1999 + y, 'WD01000     ', sw, sum(sw), fl, &
        120.0, 'North Side Canal        '
    end do
  end do
  close(91)
  if (irch > 0) call recharge_outputs(nrow, ncol, nsp, dir)
  if (ipmp > 0) call well_outputs(nlay, nrow, ncol, nsp, nag, nmip, nmii, dir)
  if (ievt == 1 .or. isir > 0) call et_outputs(nrow, ncol, nsp, npts, min(isir, 5), netc, dir)
  if (iflw > 0) call drain_outputs(nrow, ncol, nsp, ndrn, dir)

contains

  ! The drain file (unit 89): the header and the count, NDRN drain records
  ! (cell, elevation in feet, conductance in square feet per day, the sixth
  ! value), then "-1" for each later stress period. One write per record.
  subroutine drain_outputs(nrow, ncol, nsp, ndrn, dir)
    integer, intent(in) :: nrow, ncol, nsp, ndrn
    character(len=*), intent(in) :: dir
    integer :: n, isp
    open(89, file=trim(dir)//'/model.drn', status='replace')
    write(89, '(3I10)') ndrn, 40, 24
    if (nsp >= 1) then
      write(89, '(I10)') ndrn
      do n = 1, ndrn
        write(89, '(3I10,3F10.2)') 1, 1 + mod(n, nrow), 1 + mod(n / nrow, ncol), 4500.0 + 0.37 * mod(n, 400), &
          200.0 + 2.3 * mod(n, 1000), -1.0
      end do
    end if
    do isp = 2, nsp
      write(89, '(''        -1'')')
    end do
    close(89)
  end subroutine drain_outputs

  ! The ETS1 file (unit 75): in the first stress period the header, the flags,
  ! the land surface, the maximum rates, the extinction depths and the NPTS - 2
  ! PXDP and PETM arrays; later the flags, the maximum rates and the segment
  ! arrays. Each array is its control record and NROW rows, one write per row.
  ! The log (unit 101) gets the maximum-rate table in the first stress period
  ! and, in every stress period, the by-source table with NETC cells and its
  ! total line. Rates in feet per day, at most about 0.014, in an oval valley.
  subroutine et_outputs(nrow, ncol, nsp, npts, nsub, netc, dir)
    integer, intent(in) :: nrow, ncol, nsp, npts, nsub, netc
    character(len=*), intent(in) :: dir
    real, parameter :: daysyr = 365.25, cell_af = 1320.0 * 1320.0 * daysyr / 43560.0
    real, allocatable :: gse(:,:), base(:,:), maxet(:,:), exdp(:,:), pxdp(:,:,:), petm(:,:,:)
    real :: di, dj, season, part(0:5), tot(0:5), grand
    integer :: isp, s, i, j, n, p, nseg
    nseg = max(npts - 2, 0)
    allocate(gse(nrow, ncol), base(nrow, ncol), maxet(nrow, ncol), exdp(nrow, ncol), pxdp(nrow, ncol, nseg), &
      petm(nrow, ncol, nseg))
    base = 0.0
    exdp = 0.0
    pxdp = 0.0
    do j = 1, ncol
      do i = 1, nrow
        gse(i, j) = 4500.0 + 1.7 * i + 0.9 * j + mod(i * 13 + j * 7, 23) * 0.37
        di = (i - (nrow + 1) / 2.0) / max(1.0, 0.47 * nrow)
        dj = (j - (ncol + 1) / 2.0) / max(1.0, 0.49 * ncol)
        if (di * di + dj * dj > 1.0) cycle
        base(i, j) = 0.005 + 0.009 * (1.0 - abs(di)) * (1.0 + mod(i * 3 + j * 11, 19) / 190.0)
        exdp(i, j) = 15.5
        do s = 1, nseg
          pxdp(i, j, s) = real(s) / (npts - 1) * (0.9 + mod(i + j, 5) * 0.02)
        end do
      end do
    end do
    open(75, file=trim(dir)//'/model.evt', status='replace', recl=15000)
    open(101, file=trim(dir)//'/model.log', status='replace', recl=15000)
    do isp = 1, nsp
      season = 0.05 + 0.95 * abs(sin(0.2618 * isp))
      maxet = base * season
      do s = 1, nseg
        petm(:, :, s) = (1.0 - pxdp(:, :, s)) ** (1.0 + 0.05 * mod(isp, 12))
      end do
      if (isp == 1) then
        write(75, "('         1        40         0',I10)") npts - 1
        write(75, "('         1         1         1        -1         1')")
        write(75, "(8X,'19       1.0            (7f11.0)         2','               SURF ELEV')")
        do i = 1, nrow
          write(75, '(7F11.2)') (gse(i, j), j = 1, ncol)
        end do
        write(101, "(/,' MaxET af/yr',/,10X,500I10)") (j, j = 1, ncol)
      else
        write(75, "('        -1         1        -1        -1         1')")
      end if
      write(75, "(8X,'19       1.0      (7f11.0)         2',8X,' MAX ET STR PER ',I3)") isp
      do i = 1, nrow
        write(75, '(7F11.6)') (maxet(i, j), j = 1, ncol)
        if (isp == 1) write(101, '(I10,1000F10.3)') i, (maxet(i, j) * cell_af, j = 1, ncol)
      end do
      if (isp == 1) then
        write(75, "(8X,'19       1.0            (7f11.0)         2','               EXT. DEPTH')")
        do i = 1, nrow
          write(75, '(7F11.6)') (exdp(i, j), j = 1, ncol)
        end do
      end if
      do s = 1, nseg
        write(75, "('        19       1.0            (7f11.0)         2',8X,' PXDP ARRAY ',I2,' STR PER ',I3)") s, isp
        do i = 1, nrow
          write(75, '(7F11.6)') (pxdp(i, j, s), j = 1, ncol)
        end do
        write(75, "('        19       1.0            (7f11.0)         2',8X,' PETM ARRAY ',I2,' STR PER ',I3)") s, isp
        do i = 1, nrow
          write(75, '(7F11.6)') (petm(i, j, s), j = 1, ncol)
        end do
      end do
      ! Maximum ET by source: NETC cells spread over the grid, the native part
      ! and the sub-irrigated crops' parts of each cell's maximum rate.
      write(101, "(/,'Etsub2; Maximum ET rate (af/yr) ','Sub(0)=native, Sub(1)=subirrigation #1... ',/, &
        &'        Note data and totals are for cells',' with subirrigation only',/,/,'    # Time  Row  Col', &
        &'    Sub(0)    Sub(1)    Sub(2)    Sub(3)','    Sub(4)    Sub(5) Tot af/yr Tot ft/yr Tot in/yr',/, &
        &' ____ ____ ____ ____',' _________ _________ _________ _________', &
        &' _________ _________ _________ _________ _________')")
      tot = 0.0
      grand = 0.0
      do n = 1, netc
        i = 1 + mod((n - 1) * 37, nrow)
        j = 1 + mod((n - 1) / nrow * 53 + n, ncol)
        part = 0.0
        part(0) = (base(i, j) + 0.001) * season * cell_af
        do p = 1, nsub
          part(p) = part(0) * 0.1 * p
        end do
        tot = tot + part
        grand = grand + sum(part)
        write(101, '(4I5,20F10.2)') n, isp, i, j, part, sum(part), sum(part) / cell_af * daysyr, &
          sum(part) / cell_af * daysyr * 12.0
      end do
      write(101, "(/,'Total',15X,20F10.0)") tot, grand
    end do
    close(75)
    close(101)
  end subroutine et_outputs

  ! Per stress period: the block of the WEL file (the count line and one
  ! record per agricultural cell, M&I pumping well and M&I injection well)
  ! and the same records in the pumping trace. Rates in cubic feet per day,
  ! pumping negative, with a seasonal swing.
  subroutine well_outputs(nlay, nrow, ncol, nsp, nag, nmip, nmii, dir)
    integer, intent(in) :: nlay, nrow, ncol, nsp, nag, nmip, nmii
    character(len=*), intent(in) :: dir
    integer, parameter :: iwelcb = 40
    integer, allocatable :: cell(:,:)
    real, allocatable :: base(:)
    real :: season
    integer :: nrec, isp, w, n
    nrec = nag + nmip + nmii
    allocate(cell(3, nrec), base(nrec))
    do w = 1, nrec
      cell(1, w) = min(2, nlay)
      cell(2, w) = 1 + mod(w * 37, nrow)
      cell(3, w) = 1 + mod(w * 53, ncol)
      if (w <= nag) then
        base(w) = -(2000.0 + mod(w * 7919, 2971) * 97.3)
      else if (w <= nag + nmip) then
        base(w) = -(500.0 + mod(w * 131, 409) * 41.7)
      else
        base(w) = 200.0 + mod(w * 17, 113) * 11.9
      end if
    end do
    open(71, file=trim(dir)//'/model.wel', status='replace')
    open(70, file=trim(dir)//'/temp', status='replace')
    write(71, '(200I10)') nrec, iwelcb
    do isp = 1, nsp
      season = 0.4 + 0.6 * abs(sin(0.2618 * isp))
      write(71, '(I10,20X,''STRESS PERIOD '',I5)') nrec, isp
      do w = 1, nag
        write(71, '(3I10,F10.2,1X,A8,I5)') cell(:, w), base(w) * season, 'Ag_Pump ', w
      end do
      do w = nag + 1, nag + nmip
        write(71, '(3I10,F10.2,1X,A8,I5)') cell(:, w), base(w) * season, 'M&I_Pump', w
      end do
      do w = nag + nmip + 1, nrec
        write(71, '(3I10,F10.2,1X,A8,I5)') 1, cell(2:3, w), base(w), 'M&I_Rech', w
      end do
      write(70, *)
      write(70, *) '  Pump; Time step (isp) ', isp, ' icntsp', nrec
      write(70, *)
      write(70, *) '  Pump; Agrucultural (ft^3/day)'
      do w = 1, nag
        write(70, '(4I10,F15.2)') w, cell(:, w), base(w) * season
      end do
      write(70, *) ' Pump; Non zero ag pumping = ', nag
      write(70, *)
      write(70, *) '  Pump; M&I Pumping (ft^3/day) nmip', nmip
      n = 0
      do w = nag + 1, nag + nmip
        n = n + 1
        write(70, '(4I10,F15.2)') n, cell(:, w), base(w) * season
      end do
      write(70, *) ' Pump; Non zero M&I pumping = ', nmip, ' of ', nmip
      write(70, *)
      write(70, *) '  Pump; M&I Recharge (ft^3/day) nmii = ', nmii
      n = 0
      do w = nag + nmip + 1, nrec
        n = n + 1
        write(70, '(4I10,F15.2)') n, 1, cell(2:3, w), base(w)
      end do
      write(70, *) ' Pump; Non zero M&I Recharge =', nmii, ' of ', nmii
    end do
    close(71)
    close(70)
  end subroutine well_outputs

  ! Per stress period: the six component arrays and the final recharge array
  ! in RARRAY.OUT, the header of RCHCHK.OUT with the cells above the flag rate,
  ! and the recharge array in the RCH file. Feet per day, about 1e-4, zero
  ! outside an oval valley as in the generated models.
  subroutine recharge_outputs(nrow, ncol, nsp, dir)
    integer, intent(in) :: nrow, ncol, nsp
    character(len=*), intent(in) :: dir
    real, parameter :: daysyr = 365.25, rchmax = 30.0
    character(len=*), parameter :: heads(6) = [character(len=72) :: &
      "(' STRESS PERIOD',I3,' RECHARGE-CANAL LEAKAGE ',' IN FT/DAY')", &
      "(' STRESS PERIOD',I3,' RECHARGE-DEEP PERC FROM SW',' IN FT/DAY')", &
      "(' STRESS PERIOD',I3,' RECHARGE-DEEP PERC FROM GW',' IN FT/DAY')", &
      "(' STRESS PERIOD',I3,' RECHARGE-SW NOT APPLIED ARRAY',' IN FT/DAY')", &
      "(' STRESS PERIOD',I3,' RECHARGE-RIM INFLOW',' IN FT/DAY')", &
      "(' STRESS PERIOD',I3,' RECHARGE-PRECIPITATION',' IN FT/DAY')"]
    real, allocatable :: base(:,:,:), comp(:,:,:), rech(:,:)
    real :: di, dj, season, rate
    integer :: isp, c, i, j
    allocate(base(nrow, ncol, 6), comp(nrow, ncol, 6), rech(nrow, ncol))
    base = 0.0
    do j = 1, ncol
      do i = 1, nrow
        di = (i - (nrow + 1) / 2.0) / max(1.0, 0.47 * nrow)
        dj = (j - (ncol + 1) / 2.0) / max(1.0, 0.49 * ncol)
        if (di * di + dj * dj > 1.0) cycle
        if (mod(i * 3 + j * 5, 11) == 0) base(i, j, 1) = 2.1e-3 * (1.0 + mod(i + 2 * j, 17) / 17.0)
        base(i, j, 2) = 1.3e-4 * (1.0 + mod(i * 7 + j * 13, 97) / 97.0)
        base(i, j, 3) = 4.7e-5 * (1.0 + mod(i * 11 + j * 3, 89) / 89.0)
        if (mod(i + j, 29) == 0) base(i, j, 4) = 8.9e-4 * (1.0 + mod(i * j, 13) / 13.0)
        if (dj < -0.8) base(i, j, 5) = 3.3e-4 * (1.0 + mod(i, 7) / 7.0)
        base(i, j, 6) = 2.9e-5 * (1.0 + mod(i * 5 + j * 7, 83) / 83.0)
      end do
    end do
    open(65, file=trim(dir)//'/model.rch', status='replace', recl=15000)
    open(35, file=trim(dir)//'/RARRAY.OUT', status='replace')
    open(36, file=trim(dir)//'/RCHCHK.OUT', status='replace')
    do isp = 1, nsp
      season = 0.6 + 0.8 * abs(sin(0.5236 * isp))
      comp = base * season
      rech = sum(comp, dim=3)
      do c = 1, 6
        write(35, heads(c)) isp
        do i = 1, nrow
          write(35, '(7E14.7)') (comp(i, j, c), j = 1, ncol)
        end do
      end do
      write(35, '(/,''STRESS PERIOD'',I3,'' FINAL RECHARGE ARRAY'','' IN FT/DAY'')') isp
      do i = 1, nrow
        write(35, '(7E14.7)') (rech(i, j), j = 1, ncol)
      end do
      write(36, '(/,''  STRESS PERIOD'',I4,/,''  RECHARGE IN EXCESS OF='',E12.5,'' IN/YR'',/,/, &
        &''  ROW   COL   RATE      CAN LEAK   SW DEEP PERC  '', &
        &''GW DEEP PERC   RIM INFLOW  CAN W/NO GIS   PRECIP'')') isp, rchmax
      do i = 1, nrow
        do j = 1, ncol
          rate = rech(i, j) * 12.0 * daysyr
          if (rate >= rchmax) write(36, '(2I5,7E13.5)') i, j, rate, (comp(i, j, c) * 12.0 * daysyr, c = 1, 6)
        end do
      end do
      if (isp == 1) write(65, '(''         3        40'')')
      write(65, '(''         1         0'')')
      write(65, '(8X,''20       1.0            (7G12.5)        -2'',''       STR PER '',I3)') isp
      do i = 1, nrow
        write(65, '(7E12.5)') (rech(i, j), j = 1, ncol)
      end do
    end do
    close(65)
    close(35)
    close(36)
  end subroutine recharge_outputs

end program floor
